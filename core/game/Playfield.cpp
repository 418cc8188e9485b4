// Playfield.cpp — the game's fixed picture and its small pictures: the image list, the
// copying of bitmaps into the screen, the ground with its bases and cities, the
// ammunition pyramids, the top lines and the two scores. Pictures are white on the
// black playfield: drawing clears bits, erasing sets them.
#include <array>
#include <string>

#include "game/Artwork.h"
#include "game/Game.h"
#include "game/Texts.h"

namespace {

// Top-left corners of the ten interceptors of a base's pyramid, relative to (cx, 285).
constexpr std::array<int64_t, 10> gAmmoDX = {-4, -8, 0, -12, -4, 4, -16, -8, 0, 8};
// The rows hold 1, 2, 3 and 4 interceptors, numbered from the top. A count n shows entries 0 to n
// - 1, so 3 leaves the top two rows, and the bottom row empties first, from its right end.
constexpr std::array<int64_t, 10> gAmmoDY = {0, 7, 7, 15, 15, 15, 23, 23, 23, 23};
constexpr int64_t ammoTop = 285;
constexpr int64_t outBaseline = 300;
constexpr int64_t groundTop = 250;
// Each left edge plus 16 is the centre passed as cx for that base's ammunition: 40, 250 and 460.
// Move one and the other must follow, here and in CountDownAmmo's callers.
constexpr std::array<int64_t, 3> baseLefts = {24, 234, 444};

template <size_t N> Game::ImageRef imageOf(const std::array<uint8_t, N>& bytes) {
    return std::make_shared<const Image>(Image{std::vector<uint8_t>(bytes.begin(), bytes.end())});
}

// Applies `paint` to every screen bit under a set pixel of the picture, as one change of
// the screen. The port's origin and clipping play no part.
template <typename Paint>
void copyImage(Screen& screen, const BitMapShape& shape, const Image& image, int64_t x, int64_t y,
               Paint paint) {
    if (shape.right <= 0 || shape.bottom <= 0) return;
    const std::vector<uint8_t>& bytes = image.bytes;
    screen.draw([&](Screen::Bits& bits) {
        for (int64_t r = 0; r < shape.bottom; ++r) {
            for (int64_t c = 0; c < shape.right; ++c) {
                // Eight pixels share a byte, leftmost in the top bit. With rowBytes 4, pixel c =
                // 10 of row 2 is in byte 2 * 4 + 1 = 9 under mask 0x20.
                const auto at = static_cast<size_t>(r * shape.rowBytes + c / 8);
                // Bytes missing at the end of a picture count as clear pixels, so a short picture
                // is drawn as far as it goes.
                if (at >= bytes.size() || (bytes[at] & (0x80u >> (c % 8))) == 0) continue;
                paint(bits, (y + r) * Screen::width + x + c);
            }
        }
    });
}

void drawAt(QuickDraw& qd, const std::string& text, int64_t h, int64_t v) {
    qd.moveTo(h, v);
    qd.drawString(text);
}

} // namespace

// The left bound doubles as the x at which DrawGround places the city's picture, so changing it
// moves both the picture and the area that can be hit.
Cities Game::newCities() {
    return Cities{{
        {1, 80, 112, 1},
        {2, 129, 162, 1},
        {3, 172, 204, 1},
        {4, 286, 318, 1},
        {5, 338, 370, 1},
        {6, 391, 423, 1},
    }};
}

void Game::InitImages() {
    std::vector<ImageRef> images;
    images.reserve(24);
    for (const Artwork::Bytes32& frame : Artwork::burst) images.push_back(imageOf(frame));
    // The last burst frame is not repeated: entries 0-9 grow, then entry 10 is frame 8 again and
    // entry 18 is frame 0.
    for (int64_t k = 8; k >= 0; --k) images.push_back(images[k]); // the same images, shrinking
    // The order fixes the indices used elsewhere: 19 saucer, 20 and 21 the planes, 22 city, 23
    // base.
    for (const Artwork::Bytes32* picture : {&Artwork::saucer, &Artwork::planeRight,
                                            &Artwork::planeLeft, &Artwork::city, &Artwork::base})
        images.push_back(imageOf(*picture));
    gImage = std::move(images);
    gMissileImage = imageOf(Artwork::missile);
    gBombImage = imageOf(Artwork::bomb);
}

void Game::DrawImage(const BitMapShape& shape, const Image& image, int64_t x, int64_t y) {
    copyImage(tb.screen(), shape, image, x, y, screenbits::clear);
}

// Blackens every pixel under the picture, including any that something else had drawn there.
void Game::EraseImage(const BitMapShape& shape, const Image& image, int64_t x, int64_t y) {
    copyImage(tb.screen(), shape, image, x, y, screenbits::set);
}

// Flipping the same picture twice at the same place restores what was there.
void Game::XorImage(const BitMapShape& shape, const Image& image, int64_t x, int64_t y) {
    copyImage(tb.screen(), shape, image, x, y, screenbits::flip);
}

void Game::DrawCentred(const std::string& text, int64_t v) {
    const int64_t room = Screen::width - tb.qd.stringWidth(text);
    // Division truncates toward zero, hence the extra -1 for text wider than the screen: room -5
    // gives -3, not -2.
    const int64_t h = room >= 0 ? room / 2 : (room - 1) / 2; // rounded down
    drawAt(tb.qd, text, h, v);
}

// Blanks the whole port, so scores and ammunition vanish too; PlayGame and PlayWave draw them
// again afterwards.
void Game::DrawScreen() {
    QuickDraw& qd = tb.qd;
    qd.fillRect(tb.gamePort.portRect, Pat::black);
    DrawGround();
    qd.textSize(12);
    drawAt(qd, "PLAYER 1", 42, 20);
    drawAt(qd, "PLAYER 2", 470 - qd.stringWidth("PLAYER 2"), 20);
    DrawCentred(gTitle, 20);
    DrawCentred(std::string(Texts::topCredit), 36);
    DrawCentred(std::to_string(gHighScore), 57);
}

void Game::DrawGround() {
    for (const int64_t x : baseLefts) DrawImage(bm32, *gImage[23], x, groundTop);
    for (const City& city : gCities())
        if (city.alive == 1) DrawImage(bm32, *gImage[22], city.left, groundTop);
}

void Game::DrawAllAmmo() {
    // Drawing only adds white, so the strip must be blacked first to remove old pyramids and any
    // "OUT".
    tb.qd.fillRect(Rect(0, ammoTop, 512, 317), Pat::black);
    gAmmoChanged = 0;
    // The shown counts are drawn, not the real ones; CountDownAmmo later brings them down to the
    // real ones.
    DrawAmmo(gLeftShown, 40);
    DrawAmmo(gCenterShown, 250);
    DrawAmmo(gRightShown, 460);
}

void Game::DrawAmmo(int64_t n, int64_t cx) {
    if (n == 0) {
        tb.qd.textSize(12);
        drawAt(tb.qd, "OUT", cx - tb.qd.stringWidth("OUT") / 2, outBaseline);
        return;
    }
    for (int64_t i = 0; i < n; ++i)
        DrawImage(bm16, *gMissileImage, cx + gAmmoDX[i], ammoTop + gAmmoDY[i]);
}

// Here i is the index of the interceptor to remove, which is also the number left: going from 10
// to 9 erases entry 9, and i = 0 means the base is now empty.
void Game::UseAmmo(int64_t i, int64_t cx) {
    EraseImage(bm16, *gMissileImage, cx + gAmmoDX[i], ammoTop + gAmmoDY[i]);
    if (i != 0) return;
    tb.qd.textSize(12);
    drawAt(tb.qd, "OUT", cx - ldiv(tb.qd.stringWidth("OUT"), 2), outBaseline);
}

void Game::DrawScores() {
    QuickDraw& qd = tb.qd;
    // New digits would otherwise mix with the old ones, as text only adds white.
    qd.fillRect(Rect(42, 32, 102, 47), Pat::black);
    qd.fillRect(Rect(410, 32, 470, 47), Pat::black);
    qd.textSize(12);
    if (gInGame != 0 && gPlayer == 1) qd.textFace(Style::outline);
    drawAt(qd, std::to_string(gScore1), 42, 45);
    // Back to plain before the second score, so that only the score of the player whose turn it is
    // gets outlined.
    qd.textFace(Style());
    if (gInGame != 0 && gPlayer == 2) qd.textFace(Style::outline);
    const std::string score2 = std::to_string(gScore2);
    drawAt(qd, score2, 470 - qd.stringWidth(score2), 45);
    qd.textFace(Style());
}
