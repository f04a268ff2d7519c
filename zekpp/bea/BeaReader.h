#pragma once
// BeaReader: reads a bea machining file of any accepted version (0 to 19, 21, 227 to 600) back
// into BeaRecord values. Fields an older version does not carry get fixed values.
//
//   int code;
//   auto reader = BeaOpenRead(path, code);          // code kBeaOpenOk ...
//   BeaRecord r;
//   while (BeaReadObject(&r, *reader, false) == kBeaReadOk) { ... }
//   BeaCloseRead(std::move(reader));
//
// The header is read at the first record request; reader.Header() is complete after it.

#include "zekpp/bea/BeaByteIO.h"
#include "zekpp/bea/BeaRecord.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>

namespace zekpp {

// Results of BeaOpenRead.
inline constexpr int kBeaOpenOk = 0;
inline constexpr int kBeaOpenCannotOpen = 1;
inline constexpr int kBeaOpenNoMemory = 2;
inline constexpr int kBeaOpenBadVersion = 4;  // also: a file too short to state its version

// Results of BeaReadObject.
inline constexpr int kBeaReadOk = 0;
inline constexpr int kBeaReadEnd = 1;
inline constexpr int kBeaReadNoMemory = 2;
inline constexpr int kBeaReadBroken = 3;  // the file ends inside a record (or inside the header)

class BeaReader {
public:
    ~BeaReader();
    BeaReader(const BeaReader&) = delete;
    BeaReader& operator=(const BeaReader&) = delete;

    const BeaHeader& Header() const { return header_; }
    std::uint32_t Version() const { return version_; }
    std::uint32_t MinorVersion() const { return minor_; }

    // Reads the next record into *record; its sets that do not belong to the new kind are zero
    // afterwards (a move read into a record that holds a move renews only the move set).
    // Returns kBeaReadOk, kBeaReadEnd (also for every request after the end),
    // kBeaReadNoMemory or kBeaReadBroken. After a broken
    // record the record's content is not usable and every later request gives kBeaReadEnd.
    // With a null record only the header is read (result kBeaReadOk, or the end/broken state).
    // keepFilterMark: whether option bit 2 of tool records survives.
    int ReadObject(BeaRecord* record, bool keepFilterMark);

private:
    friend std::unique_ptr<BeaReader> BeaOpenReadStream(std::FILE* file, int& code);
    explicit BeaReader(std::FILE* file);

    // What the next request finds: the header still to read, a kind word read ahead, the end of
    // the file, a file cut inside the kind word, or a reader that has reported its end.
    enum class Ahead { HeaderPending, Kind, End, Broken, Finished };

    // ReadObject for every record but the usual move; kept out of line, so that the usual move
    // is read without setting up for the others.
    [[gnu::noinline]] int ReadAnyObject(BeaRecord* record, bool keepFilterMark);
    // The kind with the section marks of the move it starts; follows the section flag.
    std::int32_t MarkSection(std::int32_t kind);
    bool ReadHeader();
    void ReadAheadKind();
    bool ReadTool(BeaRecord& r, bool keepFilterMark);
    bool ReadText(BeaRecord& r);
    template <bool Latest>
    bool ReadMove(BeaRecord& r);
    // A move whose bytes and the next kind word are in the window (size bytes together).
    template <bool Latest>
    [[gnu::always_inline]] void TakeWholeMove(BeaRecord& r, std::size_t size);
    template <bool Latest, typename Source>
    [[gnu::always_inline]] bool ReadMoveFields(Source& in, BeaRecord& r) const;
    std::size_t MoveSize(std::int32_t kind) const;
    void PrepareMoveSizes();
    std::size_t KindSize() const;
    std::int32_t LoadKind(const unsigned char* at) const;
    bool ReadFixedText(std::size_t width, std::string& out);

    BeaFileInput in_;
    BeaHeader header_;
    std::uint32_t version_ = 0;
    std::uint32_t minor_ = 0;
    Ahead ahead_ = Ahead::HeaderPending;
    std::int32_t nextKind_ = 0;
    bool inSection_ = false;
    int nameCounter_ = 1;
    bool latest_ = false;  // version 600, minor version 40 or more
    // Bytes of a move record and the next kind word, by the kind's bits 0x1, 0x2, 0x4 and 0x100.
    std::array<std::uint8_t, 0x108> moveSizes_{};
};

// Opens a file for reading (UTF-8 or wide path) and reads its version. code: kBeaOpen*.
std::unique_ptr<BeaReader> BeaOpenRead(const char* path, int& code);
std::unique_ptr<BeaReader> BeaOpenReadW(const wchar_t* path, int& code);
// The same on an open stream, which the reader takes over (closed also on failure).
std::unique_ptr<BeaReader> BeaOpenReadStream(std::FILE* file, int& code);

// BeaReader::ReadObject as a free function.
int BeaReadObject(BeaRecord* record, BeaReader& reader, bool keepFilterMark);
// Reads the header if it is still pending, closes the file and releases the reader (null allowed).
void BeaCloseRead(std::unique_ptr<BeaReader> reader);

// Kind of an arc by its sweep: 6 clockwise under half a turn, 7 clockwise of half a turn or more,
// 8 counter-clockwise under half a turn (sweep 0 included), 9 counter-clockwise of half a turn or more.
int ClassifySweep(double sweep);

}  // namespace zekpp
