// SPDX-License-Identifier: MIT
// Pixelwren: the 8-bit graphics kit. Every operation and shared record of the kit is
// declared here. Operations return 16-bit results: 0 for success, small integers for
// failures; nothing is thrown across this interface.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "pixelwren/common.h"
#include "platform/winapi.h"
#include "platform/wing.h"

// One colour: red, green, blue, with nothing between consecutive triples.
struct ColorTriple {
    uint8_t red, green, blue;
    bool operator==(const ColorTriple&) const = default;
};
static_assert(sizeof(ColorTriple) == 3);

// Decode flags of pwShowBmp, pwShowPcx and pwFlicPlayFrames.
constexpr uint16_t PW_KEEP_PALETTE = 1;  // displays: leave the palette alone; flics: no delay
constexpr uint16_t PW_NO_DELAY = 1;
constexpr uint16_t PW_AT_CURSOR = 2;       // place the top-left corner at the graphics cursor
constexpr uint16_t PW_FROM_MEMORY = 4;     // take the bytes from the kit's I/O buffer
constexpr uint16_t PW_NO_REDUCTION = 8;    // load 256 colours without colour reduction
constexpr uint16_t PW_DITHER = 16;         // true colour: dither the fitted picture

// Results. Every operation gives PW_OK (0, the library's own success, from
// pixelwren/common.h) for success; the failures of each group:
// Header and palette queries (pwBmpHeader, pwBmpPalette, pwPcxHeader, pwPcxPalette,
// pwFlicHeader) and pwFlicOpen / pwFlicPlay.
constexpr int16_t PW_CANNOT_OPEN = -1;     // the file cannot be opened
constexpr int16_t PW_NOT_THIS_FORMAT = -2;  // short, or not a file of this format
// Displays (pwShowBmp, pwShowPcx).
constexpr int16_t PW_SHOW_CANNOT_OPEN = 1;
constexpr int16_t PW_SHOW_NOT_THIS_FORMAT = 2;  // PCX: also a picture with no pixels
constexpr int16_t PW_SHOW_UNSUPPORTED = 3;      // BMP: pixel data it does not draw, or no pixels
// Writers (pwMakeBmp, pwMakePcx): any failure.
constexpr int16_t PW_MAKE_FAILED = 1;
// Buffers: pwBufferCreate gives a handle (0 up) or one of these; pwBufferOpen 0 or these.
constexpr int16_t PW_NO_FREE_SLOT = -1;  // create: all slots in use
constexpr int16_t PW_BAD_HANDLE = -1;    // open: a handle outside the slots
constexpr int16_t PW_TOO_LARGE = -2;     // create: too wide, over the size limit, or no memory
constexpr int16_t PW_EMPTY_SLOT = -2;    // open: a slot that holds no buffer

constexpr int kPwSlots = 32;
// The most pixels a buffer may have: 256 MiB.
constexpr uint32_t kPwMaxBufferBytes = 256u * 1024u * 1024u;
constexpr uint16_t kPwIoSize = 4096;
// Sized for the widest row any 16-bit field of the formats allows: four planes of
// 65535 bytes, with room behind for the writers' zero padding.
constexpr uint32_t kPwLineBufferSize = 4u * 65536u + 64u;

// One virtual-buffer slot; bits == nullptr marks it free.
struct PwBuffer {
    HGLOBAL memory;
    HANDLE object;
    uint16_t clipMaxX;
    uint16_t clipMaxY;
    uint16_t clipMinX;
    uint16_t clipMinY;
    uint8_t* bits;
    uint16_t height;
    uint16_t width;  // always a multiple of 4
};

// The kit's whole state; one instance, pwState.
struct PwState {
    HDC dc;
    HPALETTE palette;
    uint8_t colorByte;
    uint16_t fillWord;
    HPALETTE savedPalette;
    int16_t cursorX;
    uint16_t width;
    uint16_t maxY;
    int16_t cursorY;
    uint16_t height;
    uint16_t clipMinX, clipMaxX, clipMinY, clipMaxY;
    HFILE file;
    uint16_t ioCount;
    uint8_t colorMap[256];
    LOGPALETTE logPalette;
    RGBQUAD colorTable[256];
    uint16_t headerSize;
    uint16_t colorUse;
    int8_t active;
    uint16_t stride;
    uint32_t pixelCount;
    uint8_t* bits;
    PwBuffer buffers[kPwSlots];
    HDC wingDC;
    HMODULE wingLibrary;
    HBITMAP wingSavedBitmap;
    WinGCreateBitmapProc wingCreateBitmap;
    WinGSetDIBColorTableProc wingSetDIBColorTable;
    WinGCreateDCProc wingCreateDC;
    FARPROC wingEntry1010;
    WinGStretchBltProc wingStretchBlt;
    uint8_t* ioBuffer;
    uint16_t ioSize;
    uint8_t ioStorage[kPwIoSize];
    uint8_t lineBuffer[kPwLineBufferSize];
};

extern PwState pwState;
// Row y of the open buffer, counted from 0 at the top (0 to maxY): the buffer's rows lie
// bottom row first, so that row y begins maxY - y strides after bits.
inline uint8_t* pwBufferRow(int32_t y) {
    return pwState.bits + size_t{static_cast<uint32_t>(pwState.maxY - y)} * pwState.stride;
}
// Puts the state back as it is when the program starts, this record and every table the
// codecs keep between calls (for hosts that run the program more than once in one
// process: tests, benchmarks).
void pwResetState();

// The 240 colours that fill the palette entries that are not the system's.
extern const std::array<ColorTriple, 240> defaultColors;

// --- state, device binding, default palette ----------------------------------------
int16_t pwSetDC(HDC dc);
int16_t pwDisplayDepth();
HPALETTE pwDefaultPalette();
int16_t pwRealize(HPALETTE palette);
int16_t pwInit();
int16_t pwShutdown();

// --- virtual buffers and paste -------------------------------------------------------
// A handle (0 up), PW_NO_FREE_SLOT or PW_TOO_LARGE.
int16_t pwBufferCreate(uint16_t width, uint16_t height);
// Makes a buffer the active one: PW_OK, PW_BAD_HANDLE or PW_EMPTY_SLOT.
int16_t pwBufferOpen(int16_t handle);
int16_t pwBufferColors();
int16_t pwSetColor(uint16_t color);
int16_t pwFillPage();
int16_t pwGetMaxX();
int16_t pwGetMaxY();
int16_t pwPaste(int16_t minx, int16_t maxx, int16_t miny, int16_t maxy, int16_t newminx,
                int16_t newmaxx, int16_t newminy, int16_t newmaxy);
int16_t pwBufferClose();
int16_t pwBufferFree(int16_t handle);

// --- palette updates and colour reduction ---------------------------------------------
int16_t pwSetColors(uint16_t start, uint16_t count, const ColorTriple* colors);
int16_t pwReduceColors(uint16_t base, int16_t count, ColorTriple* palette);

// --- BMP ---------------------------------------------------------------------------------
// The header record of pwBmpHeader: the first 54 bytes of the file as stored.
constexpr size_t kPwBmpHeaderSize = 54;
// PW_OK; PW_CANNOT_OPEN; PW_NOT_THIS_FORMAT: shorter than 54 bytes or not "BM".
int16_t pwBmpHeader(const char* path, uint8_t* header);
// Width and height from a header record; -1 x -1 for a record that is not "BM".
int16_t pwBmpSize(const uint8_t* header, int16_t* width, int16_t* height);
// The colour table as triples (at most 256): the count, or the failures of pwBmpHeader.
int16_t pwBmpPalette(const char* path, ColorTriple* colors);
// The colours that a true-colour file's pixels tell apart (16, 24 or 32 bits a pixel),
// as Info counts them: 2 to the power of its colour bits, alpha left out and each channel
// counted to the 8 bits the display keeps (32768 for 5-5-5, 65536 for 5-6-5, 16777216
// for 8 bits a channel); 0 for an indexed file or masks the display refuses; or the
// failures of pwBmpHeader.
int32_t pwBmpTrueColors(const char* path);
// Decodes into the active buffer: PW_OK; PW_SHOW_CANNOT_OPEN; PW_SHOW_NOT_THIS_FORMAT (not
// "BM"); PW_SHOW_UNSUPPORTED (none of: 1, 4 or 8 bits uncompressed or run-length (RLE8 at
// 8 bits, RLE4 at 4), 16, 24 or 32 bits with their default layout or bitfield masks that
// each name one run of bits inside the pixel, apart from the others; or not of positive
// size). Rows lie bottom row first, or top row first with a negative height. True colour
// is fitted into the palette as 256-colour pictures are (with PW_DITHER, dithered).
int16_t pwShowBmp(const char* path, uint16_t flags);
// Writes a region of the active buffer with 256, 16 or 2 colours: PW_OK or PW_MAKE_FAILED.
int16_t pwMakeBmp(int16_t minx, int16_t maxx, int16_t miny, int16_t maxy, int16_t colorCount,
                  const char* path);

// --- PCX ---------------------------------------------------------------------------------
// The 128-byte header of a PCX file, exactly as it lies in the file (little-endian).
#pragma pack(push, 1)
struct PcxHeader {
    uint8_t manufacturer;  // 10 in every PCX file
    uint8_t version;
    uint8_t encoding;
    uint8_t bitsPerPixel;  // in each plane
    int16_t xMin, yMin, xMax, yMax;  // the image's window, inclusive
    uint16_t hRes, vRes;
    ColorTriple palette16[16];
    uint8_t reserved;
    int8_t planes;
    uint16_t bytesPerLine;  // of one plane of one scan line
    uint16_t paletteInfo;
    uint16_t hScreenSize, vScreenSize;
    uint8_t filler[54];
};
#pragma pack(pop)
static_assert(sizeof(PcxHeader) == 128);

// PW_OK, PW_CANNOT_OPEN, or PW_NOT_THIS_FORMAT when it is short or not a PCX file.
int16_t pwPcxHeader(const char* name, PcxHeader* header);
// The image's corners; all four -1 for a header that is not a PCX header.
int16_t pwPcxExtents(const PcxHeader* header, int16_t* minx, int16_t* maxx, int16_t* miny,
                     int16_t* maxy);
// Sets the graphics cursor, where displays asked to place at it put the top-left corner.
int16_t pwMoveTo(int16_t x, int16_t y);
// The file's colours: 256 from a marked palette block, else the 16 of the header; or the
// failures of pwPcxHeader.
int16_t pwPcxPalette(const char* name, ColorTriple* colors);
// The colours a true-colour PCX header's pixels can hold, as Info counts them: 16777216
// for three planes of 8 bits; 0 for any other header.
int32_t pwPcxTrueColors(const PcxHeader* header);
// Decodes into the active buffer: PW_OK, PW_SHOW_CANNOT_OPEN, PW_SHOW_NOT_THIS_FORMAT (not a
// PCX file, or no pixels). Three planes of 8 bits are true colour, fitted into the palette
// as 256-colour pictures are (with PW_DITHER, dithered).
int16_t pwShowPcx(const char* name, uint16_t flags);
// Writes a rectangle of the active buffer as an 8-bit PCX file: PW_OK or PW_MAKE_FAILED.
int16_t pwMakePcx(int16_t minx, int16_t maxx, int16_t miny, int16_t maxy, const char* name);

// --- flic ----------------------------------------------------------------------------------
// An open flic, owned by the caller.
struct FlicContext {
    HFILE handle;
    uint32_t position;  // next frame-level chunk when decoding from memory
    uint16_t frames;
    uint16_t width;
    uint16_t height;
    uint16_t delay;  // clock ticks between frames
    uint16_t fromMemory;
};
// The flic player's palette and pixel translation: one of each for the whole kit, kept
// across calls and files; all zero at program start (so after pwResetState too), and
// pwInit leaves them alone.
extern ColorTriple flicPalette[256];
extern uint8_t flicRemap[256];

// The first 128 bytes of a flic: PW_OK, PW_CANNOT_OPEN, PW_NOT_THIS_FORMAT (short, or not
// an FLI or FLC type).
int16_t pwFlicHeader(LPCSTR path, uint8_t* header);
// Width and height from a header; -1 x -1 for a header that is not a flic's.
int16_t pwFlicSize(const uint8_t* header, int16_t* width, int16_t* height);
// Opens a flic at its first frame: the results of pwFlicHeader.
int16_t pwFlicOpen(LPCSTR path, FlicContext* ctx);
int16_t pwFlicSkip(FlicContext* ctx, int16_t n);  // n < 0 rewinds, n > 0 skips chunks
int16_t pwFlicClose(FlicContext* ctx);
// Decodes the next count frames into the active buffer; gives the frames decoded.
int16_t pwFlicPlayFrames(FlicContext* ctx, uint16_t count, uint16_t flags);
// Merges the flic palette into 236 colours and fills flicRemap; gives the 236 colours
// to load at entry 10.
const ColorTriple* reduceFlicPalette(uint16_t flags);
// Plays a file, pasting every frame, for passes passes (0: until Escape): PW_OK, or the
// failures of pwFlicOpen.
int16_t pwFlicPlay(LPCSTR path, uint16_t passes, uint16_t flags);
// 1 while the key with this PC scan code is down; scan code 0: any key.
int16_t pwKeyDown(uint16_t scanCode);

// --- exact files: a picture's own colours ----------------------------------------------
// The colours of the active buffer's pixel values as a file's own table: pixel value
// first + i shows colors[i], for i < count. An exact writer stores value - first as the
// file's pixel and colors as its whole table.
struct PwColorTable {
    uint16_t first;  // 10 for pictures below 8 bits (their colours live from entry 10 on), else 0
    uint16_t count;  // 1 to 256
    ColorTriple colors[256];
};
// The table of the picture that the last pwShowBmp, pwShowPcx or pwShowPng call put in the
// active buffer: PW_OK, or PW_NOT_THIS_FORMAT when none did (a refused file, one wholly
// outside the buffer, one shown with PW_KEEP_PALETTE), or when an 8-bit picture was
// reduced (decoded without PW_NO_REDUCTION), so that its own indices are gone. Below 8
// bits the table has as many colours as the pixels reach (at most the file's); an 8-bit
// PCX without its palette block holds grey levels, and gets them.
int16_t pwShownColors(PwColorTable* table);
// The flic player's table after frames decoded with PW_NO_REDUCTION: flicPalette whole.
int16_t pwFlicColors(PwColorTable* table);
// Exact writers of a region of the active buffer with the table's colours: BMP of 1, 4 or
// 8 bits (the fewest that hold the table and the values used; a table of count entries)
// and PNG of 1, 2, 4 or 8 bits (the smallest that holds the values used; a PLTE of that
// many entries), PCX of 8 bits with its palette block (the table, then black). PW_OK or
// PW_MAKE_FAILED (also for a table of no colours or of colours past entry 255); as the
// other writers, the file is written beside the target and renamed over it only when whole.
int16_t pwMakeBmpExact(int16_t minx, int16_t maxx, int16_t miny, int16_t maxy, const PwColorTable* table,
                       const char* path);
int16_t pwMakePcxExact(int16_t minx, int16_t maxx, int16_t miny, int16_t maxy, const PwColorTable* table,
                       const char* path);

// --- PNG -------------------------------------------------------------------------------
int16_t pwMakePng(int16_t minx, int16_t maxx, int16_t miny, int16_t maxy, const PwColorTable* table,
                  const char* path);
// Width and height of a PNG: indexed, grey, grey with alpha, RGB or RGBA, of any bit
// depth, interlaced or not. PW_OK, PW_CANNOT_OPEN, PW_NOT_THIS_FORMAT (not a PNG, or one
// the PNG library rejects). A PNG may be 65535 pixels each way: the sizes are their low
// 16 bits, to be taken as unsigned; -1 when unknown.
int16_t pwPngSize(const char* path, int16_t* width, int16_t* height);
// The PNG's own colour table (its PLTE): the count, or the failures of pwPngSize.
int16_t pwPngPalette(const char* path, ColorTriple* colors);
// The colours a grey or true-colour PNG's pixels tell apart, as pwBmpTrueColors counts
// them: 2 to the power of its colour bits, alpha left out and each channel counted to the
// 8 bits the display keeps (256 for grey of 8 or 16 bits, 16777216 for RGB); 0 for an
// indexed PNG; or the failures of pwPngSize.
int32_t pwPngTrueColors(const char* path);
// Decodes into the active buffer as the other displays do (values below 8 bits from
// entry 10 on; 8-bit colours reduced unless PW_NO_REDUCTION; the flags of pwShowBmp).
// Grey and true-colour PNGs (alpha dropped, 16 bits cut to 8) are decoded at full colour
// and fitted into the palette as a true-colour BMP is. PW_OK, PW_SHOW_CANNOT_OPEN,
// PW_SHOW_NOT_THIS_FORMAT (not a PNG, or a broken one, cut short included: the rows
// decoded so far stay; a true-colour one is fitted with black where rows are missing),
// PW_SHOW_UNSUPPORTED (a true-colour picture too large to hold at full colour).
int16_t pwShowPng(const char* path, uint16_t flags);
// The reason the PNG library gave for the last refusal of a PNG call, or "" when it gave
// none (a file that cannot be opened, or one too large to hold, has no such reason).
const char* pwPngError();

// --- GIF -------------------------------------------------------------------------------
// An animated GIF being written: opened by pwGifBegin, given frames, ended by pwGifEnd.
struct PwGifWriter;
// Starts a GIF of width x height that loops forever: PW_OK or PW_MAKE_FAILED.
int16_t pwGifBegin(const char* path, uint16_t width, uint16_t height, PwGifWriter** gif);
// Adds the active buffer's region (0, 0) to (width - 1, height - 1) as the next frame, shown
// for delay hundredths of a second, with the table's colours (a value past its count shows
// black): PW_OK or PW_MAKE_FAILED, after which every later call fails too.
int16_t pwGifFrame(PwGifWriter* gif, const PwColorTable* table, uint16_t delay);
// Ends the GIF; keep false (or any earlier failure) leaves no file and any earlier one as
// it was: PW_OK or PW_MAKE_FAILED.
int16_t pwGifEnd(PwGifWriter* gif, bool keep);
// An animated GIF being read, frame by frame as a viewer shows it: opened by pwGifOpen,
// closed by pwGifClose.
struct PwGifReader;
// pwGifNextFrame: the screen that the frame leaves shows more than 256 colours.
constexpr int16_t PW_GIF_TOO_MANY_COLORS = 2;
// Reads the whole GIF: PW_OK, PW_CANNOT_OPEN, or PW_NOT_THIS_FORMAT (the GIF library
// refuses it; it has no frame, a frame outside its screen or without colours, or a screen
// larger than kPwMaxBufferBytes pixels: pwGifReadError tells which).
int16_t pwGifOpen(const char* path, PwGifReader** gif);
// The GIF's screen, its frames, and frame k's delay in hundredths of a second (0, which
// viewers show as 10, as 10).
uint16_t pwGifWidth(const PwGifReader* gif);
uint16_t pwGifHeight(const PwGifReader* gif);
uint16_t pwGifFrames(const PwGifReader* gif);
uint16_t pwGifDelay(const PwGifReader* gif, uint16_t k);
// Draws the next frame over the screen left by the ones before and their disposal, and
// puts the screen into the active buffer's region (0, 0) to (width - 1, height - 1), which
// must be there, as indices into table (first 0, count 256): PW_OK, PW_GIF_TOO_MANY_COLORS,
// or PW_MAKE_FAILED (no frame left, or no such region).
int16_t pwGifNextFrame(PwGifReader* gif, PwColorTable* table);
// The reason for the last refusal of pwGifOpen, or "".
const char* pwGifReadError();
void pwGifClose(PwGifReader* gif);

// Reports progress: frame k (from 1) of frames.
using PwProgress = void (*)(void* user, uint16_t frame, uint16_t frames);
// Writes every frame of a flic as an animated GIF: the frames the header counts (not the
// ring frame that returns to the first picture), each in the flic's own colours, with the
// header's speed as the delays (equal consecutive frames become one, shown as long as they
// were). Decodes into the active buffer, which must be at least the flic's size, with its
// own values: the player's translation is left the identity, as a flag-8 palette chunk
// leaves it. progress (when not nullptr) is told of each frame, and must leave the
// buffer as it is. PW_OK, the failures of pwFlicOpen, or PW_MAKE_FAILED.
int16_t pwFlicToGif(const char* flicPath, const char* gifPath, PwProgress progress, void* user);

// --- flic writer -----------------------------------------------------------------------
// A flic being written: opened by pwFlicBegin, given frames, ended by pwFlicEnd.
struct PwFlicWriter;
// pwFlicBegin's flags: FLC (8-bit colours, word deltas; speed in milliseconds) instead of
// FLI (6-bit colours, line deltas; speed in seventieths of a second), and, for FLI, each
// colour that 6 bits cannot hold exactly written as the nearest one.
constexpr uint16_t PW_FLIC_FLC = 1;
constexpr uint16_t PW_FLIC_ROUND_COLORS = 2;
// pwFlicAddFrame: an FLI frame holds a colour that 6 bits cannot hold (without rounding).
constexpr int16_t PW_FLIC_NOT_SIX_BIT = 2;
// The most frames a flic's header counts.
constexpr uint16_t kPwFlicMaxFrames = 65535;
// Starts a flic of width x height (at most kPwMaxBufferBytes pixels) showing each frame for
// delayMs: PW_OK or PW_MAKE_FAILED. The file is written by pwFlicEnd.
int16_t pwFlicBegin(const char* path, uint16_t width, uint16_t height, uint16_t flags, uint32_t delayMs,
                    PwFlicWriter** flic);
// Adds the active buffer's region (0, 0) to (width - 1, height - 1) as the next frame with
// the table's colours, stored as the exact writers store a picture (value - first; the
// entries past count keep the colours of the frame before). PW_OK, PW_FLIC_NOT_SIX_BIT or
// PW_MAKE_FAILED (also past kPwFlicMaxFrames frames), after which every later call fails.
int16_t pwFlicAddFrame(PwFlicWriter* flic, const PwColorTable* table);
// The frames added so far whose colours were rounded to 6 bits.
uint16_t pwFlicRoundedFrames(const PwFlicWriter* flic);
// Ends the flic with its ring frame, back to the first picture, and writes it beside the
// target, renamed over it when whole; keep false (or any earlier failure, or no frame)
// leaves no file and any earlier one as it was: PW_OK or PW_MAKE_FAILED.
int16_t pwFlicEnd(PwFlicWriter* flic, bool keep);
