// GameKey.cpp — one 64-bit note a tick, mixed from every answer, and the key of a span
// of ticks as SHA-256 over its notes.
#include "server/GameKey.h"

#include <openssl/evp.h>

#include <algorithm>

#include "replay/ReplayHost.h"
#include "toolbox/Toolbox.h"

namespace {

// A strong 64-bit mix (the finalizer of SplitMix64): every bit of the note depends on
// every bit of every answer folded into it.
uint64_t mixed(uint64_t x) {
    x ^= x >> 30;
    x *= 0xbf58476d1ce4e5b9ULL;
    x ^= x >> 27;
    x *= 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

// Which call an answer was for, so that equal values of different calls differ.
enum Call : uint64_t {
    // Numbering starts at 1 because mixed(0) is 0: a kind of 0 would leave a zero note unchanged.
    clockCall = 1,
    eventCall,
    mouseCall,
    clickCall,
    volumeCall,
    readCall,
    writeCall,
    quitCall
};

uint64_t point(Point p) {
    // Going through uint32_t keeps the sign bits of a negative v out of the half that holds h.
    return static_cast<uint64_t>(static_cast<uint32_t>(p.h)) << 32 | static_cast<uint32_t>(p.v);
}

} // namespace

GameKeyHost::GameKeyHost(std::shared_ptr<ReplayHost> replay, int64_t capacity)
    : replay_(std::move(replay)), capacity_(static_cast<size_t>(capacity)) {}

// The notes form a ring that grows by doubling up to capacity_, which must be above zero. With a
// capacity of 100, tick 105 then overwrites tick 5. A returned reference lasts only until the next
// growth.
uint64_t& GameKeyHost::noteOf(int64_t tick) {
    const auto t = static_cast<size_t>(tick);
    if (t >= notes_.size() && notes_.size() < capacity_)
        notes_.resize(std::min(capacity_, std::max(t + 1, 2 * notes_.size())), 0);
    return notes_[t % capacity_];
}

// Each value is mixed into the running note, so the order of the answers counts as well as their
// values.
void GameKeyHost::note(uint64_t value) { note_ = mixed(note_ ^ value); }

void GameKeyHost::call(uint64_t kind) {
    note(kind);
    ++callsThisTick_;
}

void GameKeyHost::closeTick() {
    if (tick_ >= 0) noteOf(tick_) = note_;
}

double GameKeyHost::now() {
    const double seconds = replay_->now();
    const int64_t tick = replay_->tick();
    if (tick != tick_) {
        // The finished tick's note must be stored before tick_ and note_ are replaced.
        closeTick();
        // Ticks a host skipped (a stall) get the note of an empty tick.
        for (int64_t t = tick_ + 1; tick_ >= 0 && t < tick; ++t) noteOf(t) = 0;
        tick_ = tick;
        callsThisTick_ = 0;
        // The note starts from the game's random seed as it stands when the tick opens, or from 0
        // while no toolbox is set.
        note_ = toolbox_ ? static_cast<uint32_t>(toolbox_->randSeed) : 0;
    }
    // Counted after the switch, so the clock call that opens a tick belongs to that tick.
    call(clockCall);
    return seconds;
}

std::optional<HostEvent> GameKeyHost::takeEvent() {
    const auto e = replay_->takeEvent();
    call(eventCall);
    // Without an event only the call is noted. Key 0x41 is noted as 0x141, while bit 63 keeps a
    // press apart from any key.
    if (e)
        note(e->kind == HostEvent::Kind::keyDown ? 0x100 | e->key : point(e->where) | 1ULL << 63);
    return e;
}

MouseState GameKeyHost::mouse() {
    const MouseState m = replay_->mouse();
    call(mouseCall);
    // The button flips the top bit, so held and released at the same point give different values.
    note(point(m.where) ^ (m.down ? 1ULL << 63 : 0));
    return m;
}

bool GameKeyHost::takeClick() {
    const bool c = replay_->takeClick();
    // The kinds stay below 0x100, so the added flag cannot turn one into another: a click taken is
    // noted as 0x104, none as 4.
    call(clickCall + (c ? 0x100 : 0));
    return c;
}

void GameKeyHost::setCursor(CursorKind kind, const Rect& pin) { replay_->setCursor(kind, pin); }

int64_t GameKeyHost::soundVolume() {
    const int64_t v = replay_->soundVolume();
    call(volumeCall);
    note(static_cast<uint64_t>(v));
    return v;
}

std::optional<std::vector<uint8_t>> GameKeyHost::readFile(const std::string& name) {
    auto bytes = replay_->readFile(name);
    call(readCall);
    // An empty file still notes its size of 0, which a missing one does not.
    if (bytes) {
        note(bytes->size());
        for (uint8_t b : *bytes) note(b);
    }
    return bytes;
}

bool GameKeyHost::writeFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    const bool ok = replay_->writeFile(name, bytes);
    call(writeCall + (ok ? 0x100 : 0));
    return ok;
}

void GameKeyHost::quit() {
    call(quitCall);
    replay_->quit();
}

void GameKeyHost::prepare() {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // The digest is thrown away; the call has OpenSSL do its first-use work for SHA-256 before
    // key() needs it.
    EVP_Digest("", 0, digest, &length, EVP_sha256(), nullptr);
}

std::string GameKeyHost::key(int64_t first, int64_t last) const {
    EVP_MD_CTX* sha = EVP_MD_CTX_new();
    EVP_DigestInit_ex(sha, EVP_sha256(), nullptr);
    for (int64_t t = first; t <= last; ++t) {
        // Both ends are included. The open tick is not in notes_ yet, so its note so far is used;
        // older ticks must lie within the last capacity_ ones, or their slots hold later notes.
        const uint64_t n = t == tick_ ? note_ : notes_[static_cast<size_t>(t) % capacity_];
        uint8_t bytes[8];
        // Lowest byte first by shifting, so the key does not depend on the machine's byte order.
        for (int i = 0; i < 8; ++i) bytes[i] = static_cast<uint8_t>(n >> (8 * i));
        EVP_DigestUpdate(sha, bytes, sizeof bytes);
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(sha, digest, &length);
    EVP_MD_CTX_free(sha);
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    for (unsigned int i = 0; i < length; ++i) {
        text += digits[digest[i] >> 4];
        text += digits[digest[i] & 15];
    }
    return text;
}
