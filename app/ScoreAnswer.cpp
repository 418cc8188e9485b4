// ScoreAnswer.cpp — a small strict JSON reader (RFC 8259, nested at most a few levels, as
// the server's answers are) and the fields of the three answers the client takes.
#include "app/ScoreAnswer.h"

#include <charconv>
#include <map>
#include <memory>
#include <variant>

namespace ScoreAnswer {
namespace {

// Parses a JSON answer into a tree of Values and picks the wanted fields out of it. entries(),
// refusal() and waiting() each send the body through objectIn(), which accepts only a single JSON
// object of limited size, and then look up members by key; a missing or wrongly typed field they
// need gives none. Reader walks the text once with one forward-moving position, and a failure
// anywhere passes up as nullopt and ends the whole parse. oneLine() stands apart and makes a text
// fit to show on one line.
struct Value;
using Object = std::map<std::string, Value, std::less<>>;
using Array = std::vector<Value>;
// A number is kept as its text: only whole numbers are ever taken from one.
struct Number {
    std::string text;
};
// Arrays and objects sit behind pointers because Value is still incomplete here; copies of a Value
// therefore share their children.
struct Value {
    std::variant<std::nullptr_t, bool, Number, std::string, std::shared_ptr<Array>,
                 std::shared_ptr<Object>>
        held;
};

// The outermost value has depth 0, so nine levels pass and a value at depth 9 is refused. This
// bounds the recursion, and with it the stack a body can use.
constexpr int deepest = 8; // the server's answers nest three deep

// Good for one parse: whole() starts from the current position and does not reset it. The text is
// only viewed, so it must outlive the reader.
class Reader {
public:
    explicit Reader(std::string_view text_) : text(text_) {}

    // The one value the whole text is; none when it is not exactly one.
    std::optional<Value> whole() {
        std::optional<Value> value = read(0);
        space();
        if (!value || at != text.size()) return std::nullopt;
        return value;
    }

private:
    std::optional<Value> read(int depth) {
        space();
        if (at >= text.size() || depth > deepest) return std::nullopt;
        const char c = text[at];
        if (c == '{') return object(depth);
        if (c == '[') return array(depth);
        if (c == '"') {
            std::optional<std::string> s = string();
            if (!s) return std::nullopt;
            return Value{std::move(*s)};
        }
        // What follows the word is not looked at here: "trueish" reads as true, and the caller
        // then refuses the "i", which is neither a comma, a closing bracket nor the end.
        if (word("true")) return Value{true};
        if (word("false")) return Value{false};
        if (word("null")) return Value{nullptr};
        return number();
    }

    // Starts on the opening brace. The empty object is settled before the loop, which demands a
    // key each time round, so {"a":1,} is refused. When a key repeats, its last value stands.
    std::optional<Value> object(int depth) {
        auto members = std::make_shared<Object>();
        ++at;
        space();
        if (take('}')) return Value{members};
        do {
            space();
            // The quote is tested here because string() skips its first character unseen.
            std::optional<std::string> key =
                at < text.size() && text[at] == '"' ? string() : std::nullopt;
            space();
            if (!key || !take(':')) return std::nullopt;
            std::optional<Value> value = read(depth + 1);
            if (!value) return std::nullopt;
            (*members)[std::move(*key)] = std::move(*value);
            space();
        } while (take(','));
        if (!take('}')) return std::nullopt;
        return Value{members};
    }

    std::optional<Value> array(int depth) {
        auto items = std::make_shared<Array>();
        ++at;
        space();
        if (take(']')) return Value{items};
        do {
            std::optional<Value> value = read(depth + 1);
            if (!value) return std::nullopt;
            items->push_back(std::move(*value));
            space();
        } while (take(','));
        if (!take(']')) return std::nullopt;
        return Value{items};
    }

    std::optional<std::string> string() {
        std::string out;
        ++at;
        while (at < text.size()) {
            const char c = text[at++];
            if (c == '"') return out;
            // Without the cast, bytes of 0x80 and up would be negative where char is signed, and
            // UTF-8 text would be refused as control characters.
            if (static_cast<unsigned char>(c) < 0x20) return std::nullopt;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (at >= text.size()) return std::nullopt;
            const char e = text[at++];
            // The two strings run in parallel: "n" is at index 5 of `plain`, and index 5 of
            // `meant` is the line feed. An addition must go into both at the same place.
            static constexpr std::string_view plain = "\"\\/bfnrt", meant = "\"\\/\b\f\n\r\t";
            if (const size_t k = plain.find(e); k != std::string_view::npos) {
                out += meant[k];
            } else if (e == 'u') {
                std::optional<char32_t> code = codePoint();
                if (!code) return std::nullopt;
                utf8(*code, out);
            } else {
                return std::nullopt;
            }
        }
        return std::nullopt;
    }

    // After "\u": four hex digits, and a surrogate pair's second half when one follows;
    // a lone half of a pair stands for U+FFFD.
    std::optional<char32_t> codePoint() {
        std::optional<char32_t> first = hex4();
        if (!first) return std::nullopt;
        if (*first < 0xD800 || *first > 0xDFFF) return first;
        if (*first <= 0xDBFF && text.substr(at, 2) == "\\u") {
            at += 2;
            std::optional<char32_t> second = hex4();
            if (!second) return std::nullopt;
            // Each half carries ten bits: D83D and DE00 give 0x10000 + (0x3D << 10) + 0x200 =
            // 0x1F600.
            if (*second >= 0xDC00 && *second <= 0xDFFF)
                return 0x10000 + ((*first - 0xD800) << 10) + (*second - 0xDC00);
        }
        return 0xFFFD;
    }

    std::optional<char32_t> hex4() {
        if (text.size() - at < 4) return std::nullopt;
        uint32_t value = 0;
        const auto [end, error] =
            std::from_chars(text.data() + at, text.data() + at + 4, value, 16);
        // from_chars stops quietly at the first character that is no hex digit, after two in
        // "12G4", so the end must be compared as well.
        if (error != std::errc() || end != text.data() + at + 4) return std::nullopt;
        at += 4;
        return static_cast<char32_t>(value);
    }

    // Surrogates never arrive, as codePoint() replaces them, and a pair gives 0x10FFFF at most, so
    // four bytes suffice. 0x1F600 becomes F0 9F 98 80.
    static void utf8(char32_t code, std::string& out) {
        auto put = [&out](uint32_t byte) { out += static_cast<char>(byte); };
        if (code < 0x80) {
            put(code);
        } else if (code < 0x800) {
            put(0xC0 | (code >> 6));
            put(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            put(0xE0 | (code >> 12));
            put(0x80 | ((code >> 6) & 0x3F));
            put(0x80 | (code & 0x3F));
        } else {
            put(0xF0 | (code >> 18));
            put(0x80 | ((code >> 12) & 0x3F));
            put(0x80 | ((code >> 6) & 0x3F));
            put(0x80 | (code & 0x3F));
        }
    }

    // -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
    std::optional<Value> number() {
        const size_t start = at;
        take('-');
        // A leading zero ends the whole part: "012" reads as 0, and the "12" left over makes the
        // caller refuse the text.
        if (take('0')) {
        } else if (!digits()) {
            return std::nullopt;
        }
        if (take('.') && !digits()) return std::nullopt;
        if (take('e') || take('E')) {
            if (!take('+')) take('-');
            if (!digits()) return std::nullopt;
        }
        return Value{Number{std::string(text.substr(start, at - start))}};
    }

    bool digits() {
        const size_t start = at;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
        return at > start;
    }
    bool take(char c) {
        if (at >= text.size() || text[at] != c) return false;
        ++at;
        return true;
    }
    bool word(std::string_view w) {
        if (text.substr(at, w.size()) != w) return false;
        at += w.size();
        return true;
    }
    void space() {
        while (at < text.size() &&
               std::string_view(" \t\r\n").find(text[at]) != std::string_view::npos)
            ++at;
    }

    std::string_view text;
    // Never beyond text.size(), since every advance follows a check; substr() would throw and the
    // subtraction in hex4() would wrap otherwise.
    size_t at = 0;
};

std::optional<Object> objectIn(std::string_view body) {
    if (body.size() > largestAnswer) return std::nullopt;
    const std::optional<Value> value = Reader(body).whole();
    if (!value) return std::nullopt;
    const auto* members = std::get_if<std::shared_ptr<Object>>(&value->held);
    if (members == nullptr) return std::nullopt;
    return **members;
}

// The pointer leads into `object` and lasts only as long as it does. Null for a missing key is
// what textOf() and wholeNumberOf() accept as no value.
const Value* member(const Object& object, std::string_view key) {
    const auto found = object.find(key);
    return found == object.end() ? nullptr : &found->second;
}

std::optional<std::string> textOf(const Value* value) {
    const auto* s = value == nullptr ? nullptr : std::get_if<std::string>(&value->held);
    return s == nullptr ? std::nullopt : std::optional(*s);
}

std::optional<int64_t> wholeNumberOf(const Value* value) {
    const auto* n = value == nullptr ? nullptr : std::get_if<Number>(&value->held);
    if (n == nullptr) return std::nullopt;
    int64_t whole = 0;
    const char* end = n->text.data() + n->text.size();
    const auto [stop, error] = std::from_chars(n->text.data(), end, whole);
    // "12.0" and "1e3" stop before their end and are refused, though equal to whole numbers; one
    // too large for int64_t sets the error.
    if (error != std::errc() || stop != end) return std::nullopt;
    return whole;
}

std::optional<Entry> entryOf(const Value& value) {
    const auto* fields = std::get_if<std::shared_ptr<Object>>(&value.held);
    if (fields == nullptr) return std::nullopt;
    const Object& f = **fields;
    const auto rank = wholeNumberOf(member(f, "rank"));
    const auto score = wholeNumberOf(member(f, "score"));
    const auto wave = wholeNumberOf(member(f, "wave"));
    const auto name = textOf(member(f, "name"));
    if (!rank || !score || !wave || !name) return std::nullopt;
    return Entry{*rank, *score, *wave, *name};
}

} // namespace

std::optional<std::vector<Entry>> entries(std::string_view body) {
    const std::optional<Object> answer = objectIn(body);
    const Value* list = answer ? member(*answer, "entries") : nullptr;
    const auto* items =
        list == nullptr ? nullptr : std::get_if<std::shared_ptr<Array>>(&list->held);
    if (items == nullptr) return std::nullopt;
    std::vector<Entry> out;
    for (const Value& item : **items) {
        std::optional<Entry> entry = entryOf(item);
        // One bad entry refuses the whole list, while an empty list is a valid answer with no
        // entries.
        if (!entry) return std::nullopt;
        out.push_back(std::move(*entry));
    }
    return out;
}

std::optional<std::string> refusal(std::string_view body) {
    const std::optional<Object> answer = objectIn(body);
    if (!answer) return std::nullopt;
    std::optional<std::string> kind = textOf(member(*answer, "refusal"));
    if (!kind) kind = textOf(member(*answer, "error")); // the key of the first servers
    if (!kind) return std::nullopt;
    const std::optional<std::string> detail = textOf(member(*answer, "detail"));
    // An empty detail falls back on the kind, so a refusal of "late" with detail "" gives "late".
    return detail && !detail->empty() ? *detail : *kind;
}

std::optional<std::string> waiting(std::string_view body) {
    const std::optional<Object> answer = objectIn(body);
    return answer ? textOf(member(*answer, "status")) : std::nullopt;
}

std::string oneLine(std::string_view text) {
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        out += byte < 0x20 || byte == 0x7F ? ' ' : c;
    }
    if (out.size() <= longestShown) return out;
    // out[cut] is in range, since the text is longer than the limit. Stepping back over
    // continuation bytes keeps a character whole: if its second byte is at the limit, the cut
    // falls before its first. The dots come on top of the limit.
    size_t cut = longestShown;
    while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) --cut;
    return out.substr(0, cut) + "...";
}

} // namespace ScoreAnswer
