// AppIcon.cpp — the two icons' drawings on their grids, their outline, the SVG.
//
// A drawing places its shapes in the art box (the grid less its margin and the outline) by
// fractions of the box, so that every grid shows the same scene in the same place; what a grid can
// hold besides (the edges between buildings, windows, the burst's rings, the missile's
// thickness) is chosen by the grid.
#include "host/AppIcon.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <numbers>

namespace AppIcon {

namespace {

// The art pixels of one grid, and the shapes drawn on it in white or in black.
class Canvas {
public:
    explicit Canvas(int64_t grid) : grid_(grid), margin_(grid / 16), ink_(size(grid), Ink::clear) {}

    int64_t grid() const { return grid_; }
    // A place in the art box by fractions of it, as a grid coordinate. The box keeps one
    // pixel inside the margin for the outline, so that the outline meets the margin.
    double x(double fraction) const { return margin_ + 1 + fraction * box(); }
    double y(double fraction) const { return margin_ + 1 + fraction * box(); }
    double box() const { return static_cast<double>(grid_ - 2 * margin_ - 2); }

    // The pixels whose centres lie in [x0, x1) x [y0, y1), in grid coordinates.
    void rect(double x0, double y0, double x1, double y1, Ink ink) {
        for (int64_t py = first(y0); py < first(y1); ++py)
            for (int64_t px = first(x0); px < first(x1); ++px) set(px, py, ink);
    }
    // The pixels within `radius` of the centre (outside `hole`, when given).
    void disc(double cx, double cy, double radius, Ink ink, double hole = -1) {
        each([&](int64_t px, int64_t py) {
            const double d = std::hypot(px + 0.5 - cx, py + 0.5 - cy);
            if (d <= radius && d > hole) set(px, py, ink);
        });
    }
    // The pixels inside a disc with `rays` short teeth, `radius` at their tips and a
    // fifth less between them, the first pointing up.
    void star(double cx, double cy, double radius, int rays, Ink ink) {
        each([&](int64_t px, int64_t py) {
            const double dx = px + 0.5 - cx, dy = py + 0.5 - cy;
            const double turn = std::atan2(dx, -dy) * rays / (2 * std::numbers::pi);
            const double offTip = std::abs(turn - std::round(turn)); // 0 at a tip, 0.5 between
            if (std::hypot(dx, dy) <= radius * (1 - 0.4 * offTip)) set(px, py, ink);
        });
    }
    // The pixels within half of `thickness` of the segment.
    void line(double ax, double ay, double bx, double by, double thickness, Ink ink) {
        const double dx = bx - ax, dy = by - ay, length2 = dx * dx + dy * dy;
        each([&](int64_t px, int64_t py) {
            const double cx = px + 0.5 - ax, cy = py + 0.5 - ay;
            const double t = std::clamp((cx * dx + cy * dy) / length2, 0.0, 1.0);
            if (std::hypot(cx - t * dx, cy - t * dy) <= thickness / 2) set(px, py, ink);
        });
    }
    // Every clear pixel beside a white one (its eight neighbours) turns black: the shapes'
    // own outline, one art pixel wide, inside the margin.
    void outline() {
        std::vector<Ink> outlined = ink_;
        each([&](int64_t px, int64_t py) {
            if (inkAt(px, py) != Ink::clear) return;
            for (int64_t dy = -1; dy <= 1; ++dy)
                for (int64_t dx = -1; dx <= 1; ++dx)
                    if (inkAt(px + dx, py + dy) == Ink::white)
                        outlined[static_cast<size_t>(py * grid_ + px)] = Ink::black;
        });
        ink_ = std::move(outlined);
    }
    Ink inkAt(int64_t px, int64_t py) const {
        if (px < 0 || py < 0 || px >= grid_ || py >= grid_) return Ink::clear;
        return ink_[static_cast<size_t>(py * grid_ + px)];
    }
    std::vector<Ink> take() { return std::move(ink_); }

private:
    static size_t size(int64_t grid) { return static_cast<size_t>(grid * grid); }
    // The first pixel whose centre is at or past `at`.
    static int64_t first(double at) { return static_cast<int64_t>(std::ceil(at - 0.5)); }
    void set(int64_t px, int64_t py, Ink ink) {
        if (px >= 0 && py >= 0 && px < grid_ && py < grid_)
            ink_[static_cast<size_t>(py * grid_ + px)] = ink;
    }
    template <typename Visit> void each(Visit visit) const {
        for (int64_t py = 0; py < grid_; ++py)
            for (int64_t px = 0; px < grid_; ++px) visit(px, py);
    }

    int64_t grid_;
    int64_t margin_;
    std::vector<Ink> ink_;
};

// The skyline, left to right: each building's right edge and roof, in fractions of the
// art box (the ground's top at 0.86).
struct Building {
    double right;
    double roof;
};
constexpr Building skyline[] = {
    {0.16, 0.60}, {0.31, 0.70}, {0.47, 0.50}, {0.60, 0.64}, {0.79, 0.56}, {1.00, 0.68},
};
constexpr double groundTop = 0.92;
// The tower (the third building) carries a mast.
constexpr int tower = 2;
// The missile falls from the top left towards the city, its warhead at the trail's end;
// an interceptor's burst, a star of eight rays, stands in the sky to its right.
constexpr double missileFromX = 0.02, missileFromY = 0.0;
constexpr double missileToX = 0.24, missileToY = 0.34;
constexpr double burstX = 0.70, burstY = 0.25, burstRadius = 0.22;

// The 16-pixel drawing, too small for the scene's fractions to fall on whole pixels, by
// hand: "o" is white; the outline comes around it as on every grid.
constexpr const char* smallIcon[16] = {
    "................", //
    "................", //
    "..o........oo...", //
    "...o......oooo..", //
    "....o.....oooo..", //
    ".....o.....oo...", //
    "................", //
    "................", //
    "................", //
    "......o.........", //
    "..oo.ooo..oo....", //
    "..oo.ooo.oooo...", //
    "..oooooooooooo..", //
    "..oooooooooooo..", //
    "................", //
    "................", //
};

// The city: the buildings and the ground in white; from 32 pixels the edges between
// buildings, from 64 their windows, in black.
void drawCity(Canvas& c) {
    const int64_t grid = c.grid();
    double left = 0;
    for (const Building& b : skyline) {
        c.rect(c.x(left), c.y(b.roof), c.x(b.right), c.y(1.0), Ink::white);
        left = b.right;
    }
    const Building& t = skyline[tower];
    const double mastX = c.x((skyline[tower - 1].right + t.right) / 2);
    c.rect(mastX - 0.5, c.y(t.roof - 0.12), mastX + 0.5, c.y(t.roof), Ink::white);
    if (grid < 32) return;
    left = 0;
    for (const Building& b : skyline) {
        if (b.right < 1.0)
            c.rect(c.x(b.right) - 0.5, c.y(b.roof), c.x(b.right) + 0.5, c.y(groundTop), Ink::black);
        if (grid >= 64) {
            const int64_t pitch = grid / 16, pane = std::max<int64_t>(1, grid / 64);
            const double x0 = std::ceil(c.x(left)) + pitch / 2, x1 = c.x(b.right) - pitch / 2;
            for (double wy = std::ceil(c.y(b.roof)) + pitch / 2;
                 wy + pane <= c.y(groundTop) - pitch / 2; wy += pitch)
                for (double wx = x0; wx + pane <= x1; wx += pitch)
                    c.rect(wx, wy, wx + pane, wy + pane, Ink::black);
        }
        left = b.right;
    }
    c.rect(c.x(0), c.y(groundTop) - 0.5, c.x(1.0), c.y(groundTop) + 0.5, Ink::black);
}

// The missile's trail with its warhead, and the burst: a white disc with short sharp
// teeth, and a black ring inside from 64 pixels (the game's explosions flash in rings).
void drawSky(Canvas& c) {
    const int64_t grid = c.grid();
    const double thickness = grid >= 128 ? 3 : grid >= 64 ? 2 : 1;
    const double toX = c.x(missileToX), toY = c.y(missileToY);
    // The trail's end inside the box however thick it is.
    const double inside = (thickness - 1) / 2;
    c.line(c.x(missileFromX) + inside, c.y(missileFromY) + inside, toX, toY, thickness, Ink::white);
    c.disc(toX, toY, std::max(1.0, grid / 32.0), Ink::white);
    const double cx = c.x(burstX), cy = c.y(burstY), r = burstRadius * c.box();
    c.star(cx, cy, r, 12, Ink::white);
    if (grid >= 64) c.disc(cx, cy, r * 0.34, Ink::black, r * 0.34 - grid / 64.0 - 0.5);
}

// The recordings' icon: a page with its top right corner folded over, and a play mark.
void drawRecording(Canvas& c) {
    const double left = 0.16, right = 0.84, fold = 0.22;
    c.rect(c.x(left), c.y(0), c.x(right - fold), c.y(fold), Ink::white);
    c.rect(c.x(left), c.y(fold), c.x(right), c.y(1.0), Ink::white);
    for (int64_t py = 0; py < c.grid(); ++py) // the folded corner's slope
        for (int64_t px = 0; px < c.grid(); ++px) {
            const double fx = (px + 0.5 - c.x(right - fold)) / c.box();
            const double fy = (py + 0.5 - c.y(0)) / c.box();
            if (fx >= 0 && fx < fold && fy >= 0 && fy < fold && fy >= fx)
                c.rect(px, py, px + 1, py + 1, Ink::white);
        }
    c.line(c.x(right - fold), c.y(0), c.x(right - fold), c.y(fold), 1, Ink::black);
    c.line(c.x(right - fold), c.y(fold) - 0.5, c.x(right), c.y(fold) - 0.5, 1, Ink::black);
    // The play mark: a triangle pointing right.
    const double top = 0.40, bottom = 0.84, tip = 0.70, back = 0.34;
    for (int64_t py = 0; py < c.grid(); ++py)
        for (int64_t px = 0; px < c.grid(); ++px) {
            const double fx = (px + 0.5 - c.x(0)) / c.box(), fy = (py + 0.5 - c.y(0)) / c.box();
            const double half = (bottom - top) / 2, middle = top + half;
            const double reach = back + (tip - back) * (1 - std::abs(fy - middle) / half);
            if (fy >= top && fy < bottom && fx >= back && fx < reach)
                c.rect(px, py, px + 1, py + 1, Ink::black);
        }
}

constexpr int64_t largestGrid = std::end(grids)[-1];

// The grid a side is drawn on: the largest that divides it.
std::optional<int64_t> gridFor(int64_t side) {
    for (auto grid = std::rbegin(grids); grid != std::rend(grids); ++grid)
        if (side >= *grid && side % *grid == 0) return *grid;
    return std::nullopt;
}

template <typename Draw> std::optional<Picture> drawn(int64_t side, Draw draw) {
    const std::optional<int64_t> grid = gridFor(side);
    if (!grid) return std::nullopt;
    Canvas canvas(*grid);
    draw(canvas);
    canvas.outline();
    return Picture{*grid, side / *grid, canvas.take()};
}

void drawIcon(Canvas& c) {
    if (c.grid() == grids[0]) {
        for (int64_t y = 0; y < c.grid(); ++y)
            for (int64_t x = 0; x < c.grid(); ++x)
                if (smallIcon[y][x] == 'o') c.rect(x, y, x + 1, y + 1, Ink::white);
        return;
    }
    drawSky(c);
    drawCity(c);
}

// The picture as an SVG on its grid: for each ink, one path of a rectangle per run.
std::string svgOf(const Picture& p) {
    std::string text;
    // Appends each piece in turn (GCC 12 warns falsely on literal + string).
    auto add = [&text](std::initializer_list<std::string> pieces) {
        for (const std::string& piece : pieces) text += piece;
    };
    const std::string tile = std::to_string(p.tile);
    add({"<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 ", tile, " ", tile,
         "\" shape-rendering=\"crispEdges\">\n"});
    for (const auto& [ink, colour] :
         {std::pair{Ink::black, "#000"}, std::pair{Ink::white, "#fff"}}) {
        add({"<path fill=\"", colour, "\" d=\""});
        for (int64_t y = 0; y < p.tile; ++y)
            for (int64_t x = 0; x < p.tile; ++x) {
                if (p.at(x, y) != ink || (x > 0 && p.at(x - 1, y) == ink)) continue;
                int64_t run = 1;
                while (x + run < p.tile && p.at(x + run, y) == ink) ++run;
                const std::string width = std::to_string(run);
                add({"M", std::to_string(x), " ", std::to_string(y), "h", width, "v1h-", width,
                     "z"});
            }
        add({"\"/>\n"});
    }
    add({"</svg>\n"});
    return text;
}

} // namespace

std::optional<Picture> at(int64_t side) { return drawn(side, drawIcon); }
std::optional<Picture> recordingAt(int64_t side) { return drawn(side, drawRecording); }

std::string svg() { return svgOf(*at(largestGrid)); }
std::string recordingSvg() { return svgOf(*recordingAt(largestGrid)); }

} // namespace AppIcon
