// Undo by snapshots of the document: every change while recording is on
// writes a snapshot into the document's own folder in "_Tarnvik_Undo" of the
// temporary folder, with the records of the objects that changed since the
// one before; Undo drops the newest snapshot and reads back what differs in
// the one before it.

#include "document/CTarnvik4Doc.h"
#include "document/CTarnvik4View.h"
#include "document/UndoWriter.h"
#include "model/CMMDisplay.h"
#include "model/DocumentServices.h"
#include "model/MissingFontReport.h"
#include "platform/CNumber.h"
#include "platform/CommandDispatcher.h"
#include "platform/KnownFolders.h"
#include "platform/MessageHook.h"
#include "platform/OwnedFolder.h"
#include "platform/TextCodec.h"
#include "platform/WaitCursor.h"
#include "shared/LangText.h"

#include <algorithm>
#include <cerrno>
#include <exception>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Under the temporary folder: one folder in it for each document of each running copy.
const char* kUndoFolder = "_Tarnvik_Undo";
// How many objects ahead a walk over the objects asks for their memory.
constexpr size_t kAhead = 8;

// A text of the user's language.
std::wstring UndoText(const char* key) { return platform::cp1252ToWide(GetLangText(key)); }

const char* kNotWritten = "An undo step could not be written: the earlier undo steps may be lost.";

uint64_t fnv1a64(const std::vector<uint8_t>& bytes)
{
    uint64_t h = 14695981039346656037ull;
    for (uint8_t b : bytes)
        h = (h ^ b) * 1099511628211ull;
    return h;
}

// Finds where an object stands in a sequence that is most often the one
// it is compared with, a few objects taken out or added: near the place
// found for the one before, else through an index made once.
template <class IdAt>
class PlaceFinder {
public:
    PlaceFinder(size_t size, IdAt idAt) : m_size(size), m_idAt(std::move(idAt)) {}

    std::optional<size_t> Find(size_t i, uint64_t id)
    {
        for (std::ptrdiff_t step : {0, 1, -1}) {
            const std::ptrdiff_t k = static_cast<std::ptrdiff_t>(i) + m_shift + step;
            if (k >= 0 && static_cast<size_t>(k) < m_size && m_idAt(static_cast<size_t>(k)) == id) {
                m_shift += step;
                return static_cast<size_t>(k);
            }
        }
        if (m_index.empty())
            MakeIndex();
        for (size_t slot = Slot(id);; slot = (slot + 1) & (m_index.size() - 1)) {
            if (m_index[slot].first == 0)
                return std::nullopt;
            if (m_index[slot].first == id) {
                const size_t k = m_index[slot].second;
                m_shift = static_cast<std::ptrdiff_t>(k) - static_cast<std::ptrdiff_t>(i);
                return k;
            }
        }
    }

private:
    // Open addressing in one block: numbers are never 0, which marks a free slot.
    void MakeIndex()
    {
        size_t slots = 16;
        while (slots < 2 * m_size)
            slots *= 2;
        m_index.assign(slots, {0, 0});
        for (size_t k = 0; k < m_size; ++k) {
            size_t slot = Slot(m_idAt(k));
            while (m_index[slot].first != 0)
                slot = (slot + 1) & (slots - 1);
            m_index[slot] = {m_idAt(k), k};
        }
    }
    size_t Slot(uint64_t id) const { return static_cast<size_t>((id * 0x9E3779B97F4A7C15ull) >> 20) & (m_index.size() - 1); }

    size_t m_size;
    IdAt m_idAt;
    std::ptrdiff_t m_shift = 0;
    std::vector<std::pair<uint64_t, size_t>> m_index;
};

} // namespace

// ---- what is said ----------------------------------------------------------------------------

class CTarnvik4Doc::UndoNewsScope {
public:
    // Runs one undo call. What it had to say is told once the outermost call
    // has ended: never from a destructor, so a call that ends in an exception
    // opens no box while it unwinds, and its news waits for the next call.
    template <class Body>
    static void Run(CTarnvik4Doc& doc, Body&& body)
    {
        {
            UndoNewsScope scope(doc);
            body();
        }
        Tell(doc);
    }

    // Also a destructor may end an undo call (UndoStep): while an exception
    // passes, the news waits.
    static void Tell(CTarnvik4Doc& doc)
    {
        if (doc.m_undoNewsDepth > 0 || doc.m_undoNews.empty() || std::uncaught_exceptions() > 0)
            return;
        std::wstring text;
        for (const UndoNews& news : doc.m_undoNews) {
            if (!text.empty())
                text += L"\n\n";
            text += news.first;
            for (const std::wstring& path : news.paths)
                text += L"\n" + path;
        }
        const unsigned flags = platform::MB_OK | (doc.m_undoNewsExclamation ? platform::MB_ICONEXCLAMATION : 0u);
        doc.m_undoNews.clear();
        doc.m_undoNewsExclamation = false;
        platform::showMessageBox(text, {}, flags);
    }

private:
    explicit UndoNewsScope(CTarnvik4Doc& doc) : m_doc(doc) { ++m_doc.m_undoNewsDepth; }
    ~UndoNewsScope() { --m_doc.m_undoNewsDepth; }
    UndoNewsScope(const UndoNewsScope&) = delete;
    UndoNewsScope& operator=(const UndoNewsScope&) = delete;

    CTarnvik4Doc& m_doc;
};

void CTarnvik4Doc::SayUndo(const std::wstring& text, const std::string& path, bool exclamation)
{
    m_undoNewsExclamation = m_undoNewsExclamation || exclamation;
    auto same = std::ranges::find(m_undoNews, text, &UndoNews::first);
    if (same == m_undoNews.end())
        same = m_undoNews.insert(m_undoNews.end(), UndoNews{text, {}});
    if (!path.empty())
        same->paths.push_back(platform::utf8ToWide(path));
    UndoNewsScope::Tell(*this);
}

void CTarnvik4Doc::SayUndoFolderFailure(const wchar_t* text, const std::string& reason)
{
    // Said when the folder begins to fail, not again at every change while it does.
    if (!std::exchange(m_undoFolderFailing, true))
        SayUndo(text, reason, false);
}

std::string CTarnvik4Doc::UndoFolder() const { return m_undoFolder ? m_undoFolder->Path() : std::string(); }

bool CTarnvik4Doc::ReadyUndoFolder()
{
    if (m_undoFolder && m_undoFolder->Intact())
        return true;
    if (m_undoFolder) {
        const bool hadSteps = m_undoCount > 1;
        ResetUndoHistory();
        m_undoFolder.reset();
        if (hadSteps)
            SayUndo(UndoText("The undo folder was removed: the earlier undo steps are lost."), {}, true);
    }
    // The temporary folder's own failure names its path and reason, which
    // the message of FuncMix::GetTempFolder does not.
    std::string why;
    if (const std::optional<std::string> temp = platform::privateTempFolder(&why))
        m_undoFolder = platform::OwnedFolder::Create(*temp + "/" + kUndoFolder, &why);
    if (!m_undoFolder) {
        SayUndoFolderFailure(L"Can't create undo directory", why);
        return false;
    }
    return true;
}

void CTarnvik4Doc::RemoveAbandonedUndoFolders()
{
    if (const std::optional<std::string> temp = platform::privateTempFolder())
        platform::OwnedFolder::RemoveAbandoned(*temp + "/" + kUndoFolder);
}

std::string CTarnvik4Doc::UndoFilePath(const std::string& folder, int serial)
{
    return folder + "/" + platform::cFormat("QO_Undo_%d.vrl5", serial);
}

UndoWriter& CTarnvik4Doc::Writer()
{
    if (!m_undoWriter)
        m_undoWriter = std::make_unique<UndoWriter>();
    return *m_undoWriter;
}

// ---- records ----------------------------------------------------------------------------

// A record is an archive of its own: it reads back wherever it lies, and a
// snapshot takes over the records of the objects that did not change.
std::vector<uint8_t> CTarnvik4Doc::StoreUndoRecord(TextObject& object)
{
    platform::Archive ar = platform::Archive::forStoring();
    model::SetLoadDocument(ar, this);
    ar.version = TextObject::kFileVersion;
    ar.versionFixed = true;
    ar.writeObject(&object);
    return ar.takeBytes();
}

std::unique_ptr<TextObject> CTarnvik4Doc::LoadUndoRecord(std::vector<uint8_t> bytes)
{
    platform::Archive ar = platform::Archive::forLoading(std::move(bytes));
    model::SetLoadDocument(ar, this);
    ar.version = TextObject::kFileVersion;
    ar.versionFixed = true;
    std::unique_ptr<TextObject> object = ar.readObjectAs<TextObject>();
    if (!object || !ar.atEnd())
        throw platform::ArchiveError("archive: an undo record that is no object");
    return object;
}

std::vector<uint8_t> CTarnvik4Doc::StoredBackground()
{
    platform::Archive ar = platform::Archive::forStoring();
    if (m_view)
        m_view->SerializeBackground(ar);
    else
        CTarnvik4View::StoreBackground(ar, 0, nullptr);
    return ar.takeBytes();
}

bool CTarnvik4Doc::ReadUndoPlaces(const std::string& path, const std::vector<UndoPlace>& places,
                                  std::vector<std::vector<uint8_t>>& out)
{
    // Something else put at the snapshot's place (a pipe, a device) is refused, not waited on.
    const int fd = platform::openRegularFile(path);
    if (fd < 0)
        return false;
    bool ok = true;
    for (const UndoPlace& place : places) {
        std::vector<uint8_t> bytes(place.length);
        size_t got = 0;
        while (ok && got < bytes.size()) {
            const ssize_t n = ::pread(fd, bytes.data() + got, bytes.size() - got, static_cast<off_t>(place.offset + got));
            if (n < 0 && errno == EINTR)
                continue;
            ok = n > 0;
            if (ok)
                got += static_cast<size_t>(n);
        }
        if (!ok)
            break;
        out.push_back(std::move(bytes));
    }
    ::close(fd);
    return ok;
}

// ---- the history ----------------------------------------------------------------------------

void CTarnvik4Doc::ReleaseUndoState(const UndoState& state)
{
    for (int file : state.files) {
        const auto it = m_undoFiles.find(file);
        if (it == m_undoFiles.end() || --it->second.users > 0)
            continue;
        m_undoBytes -= it->second.size;
        // One never written is not deleted.
        const bool lost = it->second.lost;
        m_undoLostFiles -= lost ? 1 : 0;
        m_undoFiles.erase(it);
        if (!lost)
            Writer().Delete(file, UndoFilePath(UndoFolder(), file));
    }
}

void CTarnvik4Doc::DropUndoStates(size_t first, size_t end)
{
    for (size_t i = first; i < end; ++i)
        ReleaseUndoState(m_undoStates[i]);
    m_undoStates.erase(m_undoStates.begin() + static_cast<std::ptrdiff_t>(first),
                       m_undoStates.begin() + static_cast<std::ptrdiff_t>(end));
    m_undoCount = static_cast<int32_t>(m_undoStates.size());
}

void CTarnvik4Doc::ResetUndoHistory()
{
    // What the writes of the history that ends could not do is no news: none of it is read again.
    if (m_undoWriter)
        m_undoWriter->Finish();
    m_undoStates.clear();
    m_undoOwed.reset();
    m_undoFiles.clear();
    m_undoLostFiles = 0;
    m_undoBytes = 0;
    m_undoCount = 0;
    m_undoSerial = 0;
}

void CTarnvik4Doc::MarkUndoFileLost(int serial)
{
    // The change stands, and so does its place in the history: the next
    // Undo still starts from the document as it is. Only a state that
    // needs a record of this file cannot be gone back to.
    const auto file = m_undoFiles.find(serial);
    if (file == m_undoFiles.end() || file->second.lost)
        return;
    file->second.lost = true;
    m_undoBytes -= file->second.size;
    file->second.size = 0;
    ++m_undoLostFiles;
}

bool CTarnvik4Doc::UndoFileLost(int serial) const
{
    if (m_undoLostFiles == 0)
        return false;
    const auto file = m_undoFiles.find(serial);
    return file == m_undoFiles.end() || file->second.lost;
}

void CTarnvik4Doc::FinishUndoWrites(bool report)
{
    UndoNewsScope::Run(*this, [this, report] {
        if (!m_undoWriter)
            return;
        for (const UndoWriter::Failure& failure : m_undoWriter->Finish()) {
            if (failure.deleting)
                SayUndo(L"Can't delete undo file. Access Denied.", failure.path, false);
            else
                MarkUndoFileLost(failure.serial);
        }
        if (!report || m_undoLostFiles == 0)
            return;
        for (auto& [serial, file] : m_undoFiles) {
            if (file.lost && !file.said) {
                file.said = true;
                SayUndo(UndoText(kNotWritten), UndoFilePath(UndoFolder(), serial), true);
            }
        }
    });
}

void CTarnvik4Doc::RestartUndoHistory()
{
    ResetUndoHistory();
    SaveUndoSnapshot();
    FinishUndoWrites(false);
    if (m_undoOwed || (m_undoSerial != 0 && !UndoFileLost(m_undoSerial)))
        return;
    OweUndoState();
}

void CTarnvik4Doc::OweUndoState()
{
    // Every later snapshot takes records from the first one of a history.
    // When the folder or the disk fails, the document as it is waits in
    // memory for the next change, whose snapshot writes it first: once the
    // folder works again, that change is undone too.
    ResetUndoHistory();
    OwedUndoState owed;
    std::vector<uint8_t> bytes;
    try {
        StoreUndoState(1, owed.state, nullptr, bytes);
    } catch (const std::exception&) {
        return; // nothing waits: the next change begins the history
    }
    owed.bytes = std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
    m_undoOwed = std::move(owed);
    m_undoNewestShown = false;
}

void CTarnvik4Doc::UndoStateShown()
{
    UndoState* newest = !m_undoStates.empty() ? &m_undoStates.back() : m_undoOwed ? &m_undoOwed->state : nullptr;
    if (!newest || std::exchange(m_undoNewestShown, true))
        return;
    newest->display = theDisplay.Mapping();
}

void CTarnvik4Doc::SaveUndoSnapshot()
{
    UndoNewsScope::Run(*this, [this] { TakeUndoSnapshot(); });
}

void CTarnvik4Doc::TakeUndoSnapshot()
{
    if (!ReadyUndoFolder()) {
        OweUndoState();
        return;
    }
    const std::string folder = m_undoFolder->Path();
    if (m_undoSerial == 0) {
        // A new history: the files of the one before go, all writes to them done first.
        std::optional<OwedUndoState> owed = std::exchange(m_undoOwed, std::nullopt);
        ResetUndoHistory();
        std::string why;
        if (!m_undoFolder->Empty(&why)) {
            SayUndoFolderFailure(L"Can't delete undo directory", why);
            OweUndoState();
            return;
        }
        // The state before this change, which could not be written when it
        // was taken, goes first: then this change can be undone.
        if (owed) {
            const std::string first = UndoFilePath(folder, owed->state.serial);
            Writer().Write(owed->state.serial, first, owed->bytes);
            const std::vector<UndoWriter::Failure> failures = Writer().Finish();
            if (failures.empty())
                KeepUndoState(std::move(owed->state), owed->bytes->size());
            else
                SayUndo(UndoText(kNotWritten), first, true);
        }
    } else if (m_undoWriter) {
        // The files found unwritten so far: no record is taken from them.
        for (const UndoWriter::Failure& failure : m_undoWriter->TakeWriteFailures())
            MarkUndoFileLost(failure.serial);
    }
    m_undoFolderFailing = false;
    const int serial = m_undoSerial + 1;
    const std::string path = UndoFilePath(folder, serial);
    UndoState state;
    UndoWriter& writer = Writer();
    writer.Begin(serial, path);
    std::vector<uint8_t> rest;
    uint64_t size = 0;
    try {
        size = StoreUndoState(serial, state, &writer, rest);
    } catch (const std::exception&) {
        // The document cannot be stored as it is: the change stands without
        // its snapshot, and Undo cannot take it back alone.
        writer.Abandon();
        SayUndo(UndoText(kNotWritten), path, true);
        if (!m_undoStates.empty())
            DropUndoStates(0, m_undoStates.size());
        m_undoSerial = 0;
        return;
    }
    writer.Append(std::move(rest));
    writer.End();
    KeepUndoState(std::move(state), size);
    while (m_undoCount > kMaxUndoSnapshots || (m_undoCount > 2 && m_undoBytes > m_undoFolderBudget))
        DropUndoStates(0, 1);
}

uint64_t CTarnvik4Doc::StoreUndoState(int serial, UndoState& state, UndoWriter* writer, std::vector<uint8_t>& rest)
{
    const UndoState* before = m_undoStates.empty() ? nullptr : &m_undoStates.back();
    // The objects of the snapshot before by identity.
    PlaceFinder entryBefore(before ? before->entries.size() : 0,
                            [before](size_t k) { return before->entries[k].object; });
    const TextObject* current = m_view ? m_view->m_currentObject : nullptr;

    state.serial = serial;
    state.entries.reserve(m_objects.size());
    std::vector<uint8_t>& piece = rest;
    uint64_t size = 0;
    auto put = [&](const std::vector<uint8_t>& bytes) {
        const UndoPlace place{serial, size, bytes.size()};
        piece.insert(piece.end(), bytes.begin(), bytes.end());
        size += bytes.size();
        if (writer && piece.size() >= (1u << 20))
            writer->Append(std::exchange(piece, {}));
        return place;
    };
    for (size_t i = 0; i < m_objects.size(); ++i) {
        if (i + kAhead < m_objects.size())
            m_objects[i + kAhead]->PrefetchUndoFields();
        TextObject& object = *m_objects[i];
        // The workpiece, the current object and the selected ones are what
        // commands change: they are stored every time. Another object
        // keeps its record while its stored fields are what they were.
        const UndoEntry* kept = nullptr;
        bool sameRecord = false;
        if (before && i > 0 && &object != current && !object.selected && object.undoRecord != 0) {
            if (const std::optional<size_t> at = entryBefore.Find(i, object.undoId))
                kept = &before->entries[*at];
            if (kept && !object.MatchesUndoRecord(kept->record, kept->fields))
                kept = nullptr;
            // The record is what it was, but its file was never written:
            // stored again, as the same record.
            if (kept && UndoFileLost(kept->place.file)) {
                kept = nullptr;
                sameRecord = true;
            }
        }
        if (kept) {
            state.entries.push_back(*kept);
            continue;
        }
        const UndoPlace place = put(StoreUndoRecord(object));
        if (!sameRecord)
            object.undoRecord = ++m_undoRecords;
        state.entries.push_back(UndoEntry{object.undoId, object.undoRecord, object.StoredHash(), place});
    }
    platform::Archive display = platform::Archive::forStoring();
    theDisplay.Serialize(display);
    put(display.bytes());
    state.display = theDisplay.Mapping();
    const std::vector<uint8_t> background = StoredBackground();
    state.backgroundHash = fnv1a64(background);
    state.background = put(background);
    return size;
}

void CTarnvik4Doc::KeepUndoState(UndoState state, uint64_t size)
{
    // A few files at most: a record's file is most often the one of the record before.
    state.files.push_back(state.serial);
    int last = state.serial;
    for (const UndoEntry& entry : state.entries) {
        if (entry.place.file != last && std::ranges::find(state.files, entry.place.file) == state.files.end())
            state.files.push_back(entry.place.file);
        last = entry.place.file;
    }
    m_undoFiles[state.serial].size = size;
    m_undoBytes += size;
    for (int file : state.files)
        ++m_undoFiles[file].users;
    m_undoSerial = state.serial;
    m_undoStates.push_back(std::move(state));
    m_undoNewestShown = false;
    m_undoCount = static_cast<int32_t>(m_undoStates.size());
}

void CTarnvik4Doc::Undo()
{
    UndoNewsScope::Run(*this, [this] { UndoOneStep(); });
}

void CTarnvik4Doc::UndoOneStep()
{
    if (m_undoCount <= 1)
        return;
    if (!m_undoFolder || !m_undoFolder->Intact()) {
        // The folder went with the files: the document as it is starts a new
        // history, at once or as soon as a folder can be had.
        if (ReadyUndoFolder())
            RestartUndoHistory();
        else
            OweUndoState();
        return;
    }
    const std::string folder = m_undoFolder->Path();
    // The records to read are in their files. A file that could not be
    // written tells when it is needed, below.
    FinishUndoWrites(false);
    platform::WaitCursor wait;
    const UndoState& target = m_undoStates[m_undoStates.size() - 2];
    const TextObject* current = m_view ? m_view->m_currentObject : nullptr;

    // The objects as they are, by identity.
    PlaceFinder liveIndex(m_objects.size(), [this](size_t k) { return m_objects[k]->undoId; });
    // An object stays where it is what the record holds; the others are read
    // back. The workpiece, the current and the selected objects are read.
    std::vector<std::optional<size_t>> keep(target.entries.size());
    bool inPlace = target.entries.size() == m_objects.size();
    std::vector<size_t> marked; // kept objects with a co-selected mark left
    std::map<int, std::vector<size_t>> toRead; // by file, the entries
    for (size_t i = 0; i < target.entries.size(); ++i) {
        if (i + kAhead < m_objects.size())
            m_objects[i + kAhead]->PrefetchUndoFields();
        const UndoEntry& entry = target.entries[i];
        const std::optional<size_t> at = i > 0 ? liveIndex.Find(i, entry.object) : std::nullopt;
        if (at) {
            const TextObject& object = *m_objects[*at];
            if (&object != current && !object.selected && object.MatchesUndoRecord(entry.record, entry.fields)) {
                keep[i] = at;
                inPlace = inPlace && *at == i;
                if (object.groupSelected)
                    marked.push_back(*at);
                continue;
            }
        }
        toRead[entry.place.file].push_back(i);
    }
    const std::vector<uint8_t> backgroundNow = StoredBackground();
    const bool backgroundDiffers = fnv1a64(backgroundNow) != target.backgroundHash;
    if (backgroundDiffers)
        toRead[target.background.file];
    // A record it needs was never written.
    for (const auto& [file, entries] : toRead) {
        const auto kept = m_undoFiles.find(file);
        if (kept == m_undoFiles.end() || kept->second.lost) {
            LoseUndoStep(UndoFilePath(folder, file));
            return;
        }
    }

    // Everything is read before anything changes: a file that another
    // program removed, cut short or spoilt is a lost step as well.
    std::vector<std::unique_ptr<TextObject>> read(target.entries.size());
    CTarnvik4View::LoadedBackground background;
    // Texts read back in a font that cannot be used: one box for each font.
    model::MissingFontReport missingFonts;
    for (const auto& [file, entries] : toRead) {
        const std::string path = UndoFilePath(folder, file);
        std::vector<UndoPlace> places;
        for (size_t i : entries)
            places.push_back(target.entries[i].place);
        const bool withBackground = backgroundDiffers && file == target.background.file;
        if (withBackground)
            places.push_back(target.background);
        std::vector<std::vector<uint8_t>> bytes;
        try {
            if (!ReadUndoPlaces(path, places, bytes))
                throw platform::ArchiveError("archive: an undo file that cannot be read");
            for (size_t k = 0; k < entries.size(); ++k) {
                read[entries[k]] = LoadUndoRecord(std::move(bytes[k]));
                if (entries[k] == 0 && read[0]->kind != TextObject::KindMaterial)
                    throw platform::ArchiveError("archive: an undo record in the workpiece's place that is no workpiece");
            }
            if (withBackground) {
                platform::Archive ar = platform::Archive::forLoading(std::move(bytes.back()));
                CTarnvik4View::LoadBackground(ar, background);
            }
        } catch (const std::exception&) {
            missingFonts.Discard();
            LoseUndoStep(path);
            return;
        }
    }

    // The objects that go are repainted where they stood. Most often the
    // objects are the same in the same order: those read back take the places
    // of those they replace, and the others are not touched.
    if (m_view)
        m_view->m_currentObject = nullptr;
    auto repaint = [this](const TextObject& object) {
        if (m_view)
            m_view->InvalidateObject(object);
    };
    // As after a read: nothing is selected, and an empty single-line text
    // read back goes (false).
    std::vector<TextObject*> fresh;
    auto takeRead = [&](size_t i) {
        TextObject& object = *read[i];
        object.undoId = target.entries[i].object;
        object.undoRecord = target.entries[i].record;
        object.selected = 0;
        object.groupSelected = 0;
        object.frame.mode = 0;
        if (object.kind == TextObject::KindStdText && (!object.GetText() || !*object.GetText()))
            return false;
        fresh.push_back(&object);
        return true;
    };
    for (size_t k : marked)
        m_objects[k]->groupSelected = 0;
    if (inPlace) {
        std::vector<size_t> empty;
        for (size_t i = 0; i < keep.size(); ++i) {
            if (keep[i])
                continue;
            repaint(*m_objects[i]);
            if (!takeRead(i))
                empty.push_back(i);
            m_objects[i] = std::move(read[i]);
        }
        for (auto at = empty.rbegin(); at != empty.rend(); ++at)
            m_objects.erase(m_objects.begin() + static_cast<std::ptrdiff_t>(*at));
    } else {
        std::vector<bool> staying(m_objects.size(), false);
        for (const std::optional<size_t>& at : keep) {
            if (at)
                staying[*at] = true;
        }
        for (size_t k = 0; k < m_objects.size(); ++k) {
            if (!staying[k])
                repaint(*m_objects[k]);
        }
        std::vector<std::unique_ptr<TextObject>> objects;
        objects.reserve(target.entries.size());
        for (size_t i = 0; i < target.entries.size(); ++i) {
            if (keep[i]) {
                objects.push_back(std::move(m_objects[*keep[i]]));
            } else if (takeRead(i)) {
                objects.push_back(std::move(read[i]));
            }
        }
        m_objects.swap(objects);
    }
    m_fileVersion = TextObject::kFileVersion;
    // No object is selected now: the kept ones were not, the others are cleared.
    KeepSelectionEmpty();

    bool wholeView = backgroundDiffers;
    if (theDisplay.Mapping() != target.display) {
        TakeMapping(target.display);
        TextObject::OweAllLayouts();
        wholeView = true;
    }
    if (m_view && backgroundDiffers)
        m_view->TakeBackground(background);
    for (TextObject* object : fresh) {
        object->Relayout();
        if (m_view && !wholeView)
            m_view->InvalidateObject(*object);
    }

    ReleaseUndoState(m_undoStates.back());
    m_undoStates.pop_back();
    m_undoSerial = m_undoStates.back().serial;
    m_undoCount = static_cast<int32_t>(m_undoStates.size());
    m_undoNewestShown = true;
    // The document differs from the state just left, which may be the saved
    // file: closing asks. The state read is a snapshot already.
    m_modified = true;
    if (m_view) {
        if (wholeView)
            m_view->Invalidate();
        m_view->RefreshPanes();
    }
    UpdateAllViews();
}

void CTarnvik4Doc::LoseUndoStep(const std::string& path)
{
    // A record it needs is not there to read: this step cannot be taken
    // back, nor any before it. The document stays as it is, and a new
    // history begins from it: the snapshots of the one before take no part in it.
    SayUndo(UndoText("This change cannot be undone: its undo step is lost."), path, true);
    RestartUndoHistory();
}

void CTarnvik4Doc::OnEditUndo() { Undo(); }

void CTarnvik4Doc::OnUpdateEditUndo(platform::CommandUI& ui) { ui.Enable(m_undoCount > 1); }

void CTarnvik4Doc::SetModifiedFlag(bool modified)
{
    if (m_undoRecording && modified) {
        if (m_undoStepDepth > 0)
            m_undoStepPending = true;
        else
            SaveUndoSnapshot();
    }
    m_modified = modified;
    if (modified)
        UpdateAllViews();
}

void CTarnvik4Doc::UpdateAllViews()
{
    if (m_view)
        m_view->OnUpdate();
}

void CTarnvik4Doc::EndUndoStep()
{
    if (--m_undoStepDepth > 0 || !m_undoStepPending)
        return;
    m_undoStepPending = false;
    if (m_undoRecording)
        SaveUndoSnapshot();
}
