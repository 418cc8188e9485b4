// IconGen.cpp — the program's icon files, from host/AppIcon.
//
//   IconGen <directory> <size>...
//
// Writes <directory>/<size>.png for each size (8-bit grey, by the game's own PNG writer)
// and <directory>/icon.svg, the scalable icon.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "host/AppIcon.h"
#include "quickdraw/Png.h"

namespace {

bool writeIcon(const std::string& directory, int64_t side, std::string* error) {
    const std::optional<AppIcon::Picture> icon = AppIcon::at(side);
    if (!icon || icon->tile > Screen::height) {
        *error = "no whole-pixel enlargement of the art fills it";
        return false;
    }
    auto screen = std::make_unique<Screen>();
    screen->draw([&icon](Screen::Bits& bits) {
        for (int64_t y = 0; y < icon->tile; ++y)
            for (int64_t x = 0; x < icon->tile; ++x)
                if (!icon->whiteAt(x, y)) screenbits::set(bits, screenbits::index(x, y));
    });
    const std::string path = directory + "/" + std::to_string(side) + ".png";
    return writePNG(*screen, path, icon->scale, Rect(0, 0, icon->tile, icon->tile), error);
}

bool writeSVG(const std::string& directory, std::string* error) {
    const std::string path = directory + "/icon.svg";
    std::ofstream out(path, std::ios::binary);
    out << AppIcon::svg();
    if (out.flush()) return true;
    *error = "cannot write " + path;
    return false;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: IconGen DIRECTORY SIZE...\n");
        return 2;
    }
    std::string error;
    for (int i = 2; i < argc; ++i) {
        const int64_t side = std::atoll(argv[i]);
        error = "sizes start at " + std::to_string(AppIcon::smallest);
        if (side < AppIcon::smallest || !writeIcon(argv[1], side, &error)) {
            std::fprintf(stderr, "IconGen: icon %s: %s\n", argv[i], error.c_str());
            return 1;
        }
    }
    if (!writeSVG(argv[1], &error)) {
        std::fprintf(stderr, "IconGen: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
