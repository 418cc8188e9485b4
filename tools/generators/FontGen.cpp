// FontGen.cpp — builds the system font resource from its glyph pictures.
//
//   FontGen <SystemFont.glyphs> <SystemFont.cpp>
//
// Reads the glyph file (its format is described at the top of the file itself), lays the
// pictures side by side into one strike and writes a C++ source that defines
// SystemResources::chicago12 as the bytes of a classic font resource: the 26-byte header,
// the strike, the location table and the offset/width table, all big-endian. A malformed
// glyph file is reported as "file:line: message" and nothing is written.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int64_t fontType = 0x9000;   // a proportional font with its strike
constexpr int missingCode = 1 << 16;   // sorts after every character code
constexpr uint16_t notInFont = 0xFFFF; // offset/width entry of an undefined code

struct GlyphError : std::runtime_error {
    int line;
    GlyphError(int line_, const std::string& message) : std::runtime_error(message), line(line_) {}
};

struct Glyph {
    int64_t advance = 0;
    int64_t offset = 0;
    std::vector<std::string> rows; // '#' ink, '.' paper
    int line = 0;                  // where its block starts, for messages
    int64_t width() const { return static_cast<int64_t>(rows.front().size()); }
};

struct GlyphFile {
    std::map<std::string, int64_t> metrics; // ascent, descent, leading, first, last
    std::map<int, Glyph> glyphs;            // by code; the missing glyph under missingCode
    int64_t metric(const std::string& name) const { return metrics.at(name); }
};

std::string withoutComment(const std::string& line) {
    std::string s = line.substr(0, line.find(';'));
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.pop_back();
    return s;
}

std::vector<std::string> words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> result;
    for (std::string w; in >> w;) result.push_back(w);
    return result;
}

int64_t number(const std::string& word, int line) {
    size_t used = 0;
    int64_t value = 0;
    try {
        value = std::stoll(word, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    if (used == 0 || used != word.size()) throw GlyphError(line, "not a number: \"" + word + "\"");
    return value;
}

std::string withoutSpaceAround(const std::string& s) {
    const size_t first = s.find_first_not_of(" \t");
    return first == std::string::npos ? "" : s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// A line that begins a glyph block or gives a metric, rather than continuing a picture.
bool startsBlock(const std::string& line) {
    const std::string first = words(line)[0];
    for (const char* keyword : {"char", "missing", "ascent", "descent", "leading", "first", "last"})
        if (first == keyword) return true;
    return false;
}

bool isPictureRow(const std::string& s) {
    return !s.empty() && s.find_first_not_of("#.") == std::string::npos;
}

class Parser {
public:
    explicit Parser(std::istream& in) {
        for (std::string line; std::getline(in, line);) lines_.push_back(withoutComment(line));
    }

    GlyphFile parse() {
        GlyphFile file;
        while (next()) {
            const std::vector<std::string> w = words(lines_[current_]);
            if (w[0] == "char" || w[0] == "missing")
                readGlyph(file, w);
            else
                readMetric(file, w);
        }
        checkComplete(file);
        return file;
    }

private:
    std::vector<std::string> lines_;
    size_t current_ = 0;
    bool started_ = false;

    int lineNumber() const { return static_cast<int>(current_) + 1; }

    // Moves to the next line that is not blank; false at the end of the file.
    bool next() {
        if (started_) ++current_;
        started_ = true;
        while (current_ < lines_.size() && words(lines_[current_]).empty()) ++current_;
        return current_ < lines_.size();
    }

    void readMetric(GlyphFile& file, const std::vector<std::string>& w) {
        static const char* const names[] = {"ascent", "descent", "leading", "first", "last"};
        bool known = false;
        for (const char* name : names) known = known || w[0] == name;
        if (!known) throw GlyphError(lineNumber(), "unknown line: \"" + lines_[current_] + "\"");
        if (w.size() != 2) throw GlyphError(lineNumber(), "expected \"" + w[0] + " <number>\"");
        if (!file.glyphs.empty())
            throw GlyphError(lineNumber(), "\"" + w[0] + "\" must come before the first glyph");
        if (file.metrics.count(w[0]))
            throw GlyphError(lineNumber(), "\"" + w[0] + "\" given twice");
        const int64_t value = number(w[1], lineNumber());
        if (value < 0 || value > 255) throw GlyphError(lineNumber(), w[0] + " must be 0-255");
        file.metrics[w[0]] = value;
    }

    void checkMetricsGiven(const GlyphFile& file) const {
        for (const char* name : {"ascent", "descent", "leading", "first", "last"})
            if (!file.metrics.count(name))
                throw GlyphError(lineNumber(), std::string("\"") + name +
                                                   "\" must be given before the first glyph");
        if (file.metric("first") > file.metric("last"))
            throw GlyphError(lineNumber(), "first is above last");
        if (file.metric("ascent") + file.metric("descent") == 0)
            throw GlyphError(lineNumber(), "ascent + descent is 0: pictures need rows");
    }

    // "char <code> advance <n> offset <n>" or "missing advance <n> offset <n>".
    int readGlyphHeader(const GlyphFile& file, const std::vector<std::string>& w, Glyph& glyph) {
        const bool missing = w[0] == "missing";
        const size_t expected = missing ? 5 : 6;
        const size_t at = missing ? 1 : 2;
        if (w.size() != expected || w[at] != "advance" || w[at + 2] != "offset")
            throw GlyphError(lineNumber(), missing
                                               ? "expected \"missing advance <n> offset <n>\""
                                               : "expected \"char <code> advance <n> offset <n>\"");
        int code = missingCode;
        if (!missing) {
            const int64_t c = number(w[1], lineNumber());
            if (c < file.metric("first") || c > file.metric("last"))
                throw GlyphError(lineNumber(), "code " + w[1] + " is outside first-last");
            code = static_cast<int>(c);
        }
        glyph.advance = number(w[at + 1], lineNumber());
        glyph.offset = number(w[at + 3], lineNumber());
        if (glyph.advance < 0 || glyph.advance > 255)
            throw GlyphError(lineNumber(), "advance must be 0-255");
        // No glyph reaches left of its pen, so the font's maximum kern is 0; the offset
        // byte is read back as a signed value, so it stays below 128.
        if (glyph.offset < 0 || glyph.offset > 127)
            throw GlyphError(lineNumber(), "offset must be 0-127");
        return code;
    }

    void readGlyph(GlyphFile& file, const std::vector<std::string>& w) {
        checkMetricsGiven(file);
        Glyph glyph;
        glyph.line = lineNumber();
        const int code = readGlyphHeader(file, w, glyph);
        if (file.glyphs.count(code))
            throw GlyphError(lineNumber(), "glyph defined twice (first at line " +
                                               std::to_string(file.glyphs[code].line) + ")");
        const int64_t rows = file.metric("ascent") + file.metric("descent");
        while (static_cast<int64_t>(glyph.rows.size()) < rows) {
            if (!next() || startsBlock(lines_[current_]))
                throw GlyphError(glyph.line, "the picture needs " + std::to_string(rows) +
                                                 " rows, found " +
                                                 std::to_string(glyph.rows.size()));
            const std::string row = withoutSpaceAround(lines_[current_]);
            if (!isPictureRow(row))
                throw GlyphError(lineNumber(),
                                 "a picture row holds only '#' and '.': \"" + row + "\"");
            if (!glyph.rows.empty() && row.size() != glyph.rows.front().size())
                throw GlyphError(lineNumber(), "every row of a picture must have the same width");
            glyph.rows.push_back(row);
        }
        file.glyphs[code] = glyph;
    }

    void checkComplete(const GlyphFile& file) const {
        if (!file.glyphs.count(missingCode))
            throw GlyphError(lineNumber(), "the missing-character glyph is not defined");
    }
};

// Big-endian byte writer for the resource.
class Bytes {
public:
    void put16(int64_t value) {
        const auto v = static_cast<uint16_t>(value);
        bytes_.push_back(static_cast<uint8_t>(v >> 8));
        bytes_.push_back(static_cast<uint8_t>(v & 0xFF));
    }
    void append(const std::vector<uint8_t>& more) {
        bytes_.insert(bytes_.end(), more.begin(), more.end());
    }
    size_t size() const { return bytes_.size(); }
    const std::vector<uint8_t>& bytes() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
};

struct Strike {
    int64_t rowBytes = 0;
    std::vector<uint8_t> bits;     // rows top first, most significant bit leftmost
    std::vector<int64_t> location; // bit column where each glyph index starts, plus one end
};

// Lays the glyphs out left to right in code order, the missing glyph last; a code the
// font lacks takes no columns.
Strike layStrike(const GlyphFile& file) {
    const int64_t first = file.metric("first");
    const int64_t last = file.metric("last");
    const int64_t rows = file.metric("ascent") + file.metric("descent");
    std::vector<const Glyph*> byIndex;
    for (int64_t c = first; c <= last; ++c) {
        auto it = file.glyphs.find(static_cast<int>(c));
        byIndex.push_back(it == file.glyphs.end() ? nullptr : &it->second);
    }
    byIndex.push_back(&file.glyphs.at(missingCode));

    Strike strike;
    int64_t column = 0;
    for (const Glyph* glyph : byIndex) {
        strike.location.push_back(column);
        if (glyph) column += glyph->width();
    }
    strike.location.push_back(column);
    if (column > 0xFFFF) throw GlyphError(0, "the strike is wider than 65535 columns");
    strike.rowBytes = (column + 15) / 16 * 2;
    strike.bits.assign(static_cast<size_t>(strike.rowBytes * rows), 0);
    for (size_t g = 0; g < byIndex.size(); ++g) {
        if (!byIndex[g]) continue;
        for (int64_t r = 0; r < rows; ++r)
            for (int64_t c = 0; c < byIndex[g]->width(); ++c) {
                if (byIndex[g]->rows[static_cast<size_t>(r)][static_cast<size_t>(c)] != '#')
                    continue;
                const int64_t bit = strike.location[g] + c;
                strike.bits[static_cast<size_t>(r * strike.rowBytes + bit / 8)] |=
                    static_cast<uint8_t>(0x80 >> (bit % 8));
            }
    }
    return strike;
}

int64_t offsetWidthEntry(const Glyph& glyph) {
    return static_cast<int64_t>(static_cast<uint8_t>(glyph.offset) << 8 | glyph.advance);
}

std::vector<uint8_t> buildResource(const GlyphFile& file) {
    const int64_t first = file.metric("first");
    const int64_t last = file.metric("last");
    const int64_t ascent = file.metric("ascent");
    const int64_t rows = ascent + file.metric("descent");
    const Strike strike = layStrike(file);

    int64_t maxWidth = 0;
    int64_t rectWidth = 0;
    for (const auto& [code, glyph] : file.glyphs) {
        maxWidth = std::max(maxWidth, glyph.advance);
        rectWidth = std::max(rectWidth, glyph.offset + glyph.width());
    }
    const int64_t glyphCount = last - first + 2; // the codes and the missing glyph
    const int64_t offsetWidthStart = 26 + strike.rowBytes * rows + 2 * (glyphCount + 1);

    Bytes out;
    out.put16(fontType);
    out.put16(first);
    out.put16(last);
    out.put16(maxWidth);
    out.put16(0);       // maximum kern: every offset is 0 or more
    out.put16(-ascent); // "negated descent": classic fonts hold the negated ascent here
    out.put16(rectWidth);
    out.put16(rows);
    out.put16((offsetWidthStart - 16) / 2);
    out.put16(ascent);
    out.put16(file.metric("descent"));
    out.put16(file.metric("leading"));
    out.put16(strike.rowBytes / 2);
    out.append(strike.bits);
    for (int64_t column : strike.location) out.put16(column);
    for (int64_t c = first; c <= last; ++c) {
        auto it = file.glyphs.find(static_cast<int>(c));
        out.put16(it == file.glyphs.end() ? notInFont : offsetWidthEntry(it->second));
    }
    out.put16(offsetWidthEntry(file.glyphs.at(missingCode)));
    return out.bytes();
}

std::string cppSource(const std::vector<uint8_t>& resource) {
    std::ostringstream out;
    out << "// SystemFont.cpp — generated by FontGen from core/quickdraw/SystemFont.glyphs;\n"
           "// edit the glyph file, not this one.\n"
           "#include \"quickdraw/SystemResources.h\"\n\n"
           "namespace {\n\n"
           "constexpr uint8_t systemFontResource["
        << resource.size() << "] = {";
    for (size_t i = 0; i < resource.size(); ++i) {
        out << (i % 16 == 0 ? "\n    " : " ");
        char hex[8];
        std::snprintf(hex, sizeof hex, "0x%02X,", resource[i]);
        out << hex;
    }
    out << "\n};\n\n"
           "} // namespace\n\n"
           "constinit const std::span<const uint8_t> SystemResources::chicago12{"
           "systemFontResource};\n";
    return out.str();
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: FontGen <glyph file> <output.cpp>\n");
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::fprintf(stderr, "%s: cannot read the glyph file\n", argv[1]);
        return 1;
    }
    std::string source;
    try {
        source = cppSource(buildResource(Parser(in).parse()));
    } catch (const GlyphError& e) {
        std::fprintf(stderr, "%s:%d: error: %s\n", argv[1], e.line, e.what());
        return 1;
    }
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out << source;
    out.close();
    if (!out) {
        std::fprintf(stderr, "%s: cannot write the font source\n", argv[2]);
        std::remove(argv[2]);
        return 1;
    }
    return 0;
}
