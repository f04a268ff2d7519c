// Undo by whole-document snapshots: every change while recording is on
// writes the document into "_Tarnvik_Undo" of the temporary folder; Undo
// drops the newest snapshot and reads the one before it back.

#include "document/CTarnvik4Doc.h"
#include "document/CTarnvik4View.h"
#include "document/UndoWriter.h"
#include "platform/CNumber.h"
#include "platform/CommandDispatcher.h"
#include "platform/MessageHook.h"
#include "platform/TextCodec.h"
#include "shared/FileHelpers.h"
#include "shared/FuncMix.h"

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char* kUndoFolder = "_Tarnvik_Undo";

// A message ending in a path (UTF-8), which shows as written.
void ShowWithPath(const wchar_t* text, const std::string& path, unsigned flags = platform::MB_OK)
{
    platform::showMessageBox(text + platform::utf8ToWide(path), {}, flags);
}

// Creates the folder; the errno of a failure, 0 on success.
int makeFolder(const std::string& path)
{
    return ::mkdir(path.c_str(), 0700) == 0 ? 0 : errno;
}

// Removes the old snapshot folder with everything in it. A link in its
// place is removed as a link, never followed.
bool removeFolder(const std::string& path)
{
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode))
        return ::unlink(path.c_str()) == 0;
    return DeleteDirectoryTree(path);
}

} // namespace

std::string CTarnvik4Doc::UndoFolder() const
{
    std::string temp;
    if (!FuncMix::GetTempFolder(temp))
        return {};
    return temp + kUndoFolder;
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

void CTarnvik4Doc::DeleteUndoFile(const std::string& folder, int serial)
{
    const auto kept = std::find_if(m_undoSizes.begin(), m_undoSizes.end(),
                                   [serial](const auto& entry) { return entry.first == serial; });
    if (kept != m_undoSizes.end()) {
        m_undoBytes -= kept->second;
        m_undoSizes.erase(kept);
    }
    Writer().Delete(serial, UndoFilePath(folder, serial));
}

void CTarnvik4Doc::FinishUndoWrites()
{
    if (!m_undoWriter)
        return;
    for (const UndoWriter::Failure& failure : m_undoWriter->Finish()) {
        if (failure.deleting) {
            ShowWithPath(L"Can't delete undo file. Access Denied.\n", failure.path);
            continue;
        }
        // The counters stay as the files are. The newest: the change stands
        // without its snapshot. One behind it: Undo cannot get past it, and
        // the files older than it go.
        const int oldest = m_undoSerial - m_undoCount + 1;
        if (failure.serial == m_undoSerial && m_undoCount > 0) {
            DeleteUndoFile(UndoFolder(), m_undoSerial);
            --m_undoSerial;
            --m_undoCount;
        } else if (failure.serial >= oldest && failure.serial < m_undoSerial) {
            const std::string folder = UndoFolder();
            for (int serial = oldest; serial <= failure.serial; ++serial)
                DeleteUndoFile(folder, serial);
            m_undoCount = m_undoSerial - failure.serial;
        }
        ReportFileFailure("Failed to save document.", failure.path);
    }
}

void CTarnvik4Doc::SaveUndoSnapshot(std::shared_ptr<const std::vector<uint8_t>> asRead)
{
    const std::string folder = UndoFolder();
    if (folder.empty())
        return;
    if (m_undoSerial == 0) {
        // The files of the history before are all in place before the folder goes.
        FinishUndoWrites();
        m_undoSizes.clear();
        m_undoBytes = 0;
        const int error = makeFolder(folder);
        if (error == EEXIST) {
            if (!removeFolder(folder)) {
                ShowWithPath(L"Can't delete undo directory\n", folder);
                return;
            }
            if (makeFolder(folder) != 0) {
                // The first failure in a row stays silent.
                if (++m_undoRetry > 1)
                    ShowWithPath(L"Can't create undo directory\n", folder);
                return;
            }
        } else if (error != 0) {
            ShowWithPath(L"Can't create undo directory\n", folder);
            return;
        }
        m_undoRetry = 0;
    }
    ++m_undoSerial;
    ++m_undoCount;
    const std::string path = UndoFilePath(folder, m_undoSerial);
    UndoWriter& writer = Writer();
    uint64_t size = 0;
    if (asRead) {
        size = asRead->size();
        writer.Write(m_undoSerial, path, std::move(asRead));
    } else {
        // Stored in pieces that the writer takes as they come.
        writer.Begin(m_undoSerial, path);
        try {
            platform::Archive ar = platform::Archive::forStoringInPieces(
                [&writer](std::vector<uint8_t> piece) { writer.Append(std::move(piece)); });
            Serialize(ar);
            size = ar.size();
            ar.commit();
        } catch (const std::exception&) {
            // The change stands without its snapshot; the counters stay as the files are.
            writer.Abandon();
            --m_undoSerial;
            --m_undoCount;
            ReportFileFailure("Failed to save document.", path);
            return;
        }
        writer.End();
    }
    m_undoSizes.emplace_back(m_undoSerial, size);
    m_undoBytes += size;
    while (m_undoCount > kMaxUndoSnapshots || (m_undoCount > 2 && m_undoBytes > m_undoFolderBudget)) {
        DeleteUndoFile(folder, m_undoSerial - m_undoCount + 1);
        --m_undoCount;
    }
}

void CTarnvik4Doc::Undo()
{
    if (m_undoCount <= 1)
        return;
    const std::string folder = UndoFolder();
    if (folder.empty())
        return;
    // The snapshot to read is in its file, and a newest one that could not be
    // written is no step to go back.
    FinishUndoWrites();
    if (m_undoCount <= 1)
        return;
    const std::string path = UndoFilePath(folder, m_undoSerial - 1);
    // The texts leave the view, each repainted where it stood; the read
    // replaces every object (the workpiece too), the mapping and the
    // background. A snapshot that cannot be read leaves the document and the
    // history as they are.
    const bool read = ReadFromFile(path);
    // The texts shown before are gone or no longer current.
    if (m_view)
        m_view->RefreshPanes();
    if (!read) {
        ReportFileFailure("Failed to open document.", path);
        return;
    }
    --m_undoSerial;
    DeleteUndoFile(folder, m_undoSerial + 1);
    --m_undoCount;
    // The document differs from the state just left, which may be the saved
    // file: closing asks. The state read is a snapshot already.
    m_modified = true;
    UpdateAllViews();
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
