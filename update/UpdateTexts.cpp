/*
 * Turns the updater's Swedish texts into English for any locale but Swedish, through two maps
 * keyed by the exact Swedish text: one for messages, one for the progress window's captions. Both
 * columns are stored as Windows-1252 bytes, converted from the UTF-8 literals by Ansi, so a
 * caller's text matches only if it is Windows-1252 too. The locale is read from the environment
 * once, when g_locale is initialised before main, and every lookup reads that one value; tests
 * change it through SetThreadLocale. A text with no entry, or an empty one, comes back unchanged.
 */
#include "update/UpdateTexts.h"

#include "platform/SystemTexts.h"
#include "platform/TextCodec.h"

#include <map>

namespace update {

namespace {

// One process-wide value, not one per thread, despite the accessor names; every lookup and every
// window built later follows it.
int g_locale = LocaleFromEnvironment();

using Table = std::map<std::string, std::string>;

// Both columns go through Ansi so the keys match the Windows-1252 text callers pass; map emplace
// keeps the first row when a Swedish key repeats.
Table MakeTable(std::initializer_list<std::pair<const char*, const char*>> rows)
{
    Table table;
    for (const auto& [swedish, english] : rows)
        table.emplace(Ansi(swedish), Ansi(english));
    return table;
}

// Built once, on the first English lookup. Matching is whole-text, so the entries with a trailing
// ": " are the fixed parts of longer lines: "Ny fil: " gives "New file: ", while "Ny fil: a.fnt"
// has no entry and stays Swedish, so callers must translate the fixed part before appending the
// file name.
const Table& MessageTable()
{
    static const Table table = MakeTable({
        {"Fel vid Open URL", "Error at Open URL"},
        {"Kollar updaterad update.exe...", "Checking updated update.exe..."},
        {"Ny update.", "New update."},
        {"Updateraren startad", "Updater started"},
        {"Ny update.exe, avslutar.", "New update.exe, quitting."},
        {"Ny update2.exe, startar om.", "New update2.exe, restarting."},
        {"Skippar uppdatering.", "Skipping updates."},
        {"Kan inte läsa inställningsfilen, ingen kontakt med uppdateringsservern: ",
         "Cannot read the settings file, no contact with the update server: "},
        {"Uppdateraren kan inte läsa sina inställningar och kontaktar inte uppdateringsservern.",
         "The updater cannot read its settings and does not contact the update server."},
        {"Söker efter uppdateringar...", "Looking for updates..."},
        {"Laddar ned fillista...", "Downloading file-list"},
        {"Det uppstod ett okänt fel vid anslutning till uppdateringsservern.\r\nKontrollera att du är ansluten till internet och försök igen.",
         "There was an unexpected error while trying to connect to the update server.\r\nPlease check that you are connected to the internet and try again."},
        {"Det uppstod ett okänt fel vid nedladdning av fillista.\r\nVar god försök senare.",
         "There was an unexpected error while trying to download the file-list.\r\nPlease try again later."},
        {"Kunde inte ansluta till uppdateringsservern.\r\nKontrollera att du har tillgång till internet och försök igen.",
         "Could not connect to the update server.\r\nPlease check that you are connected to the internet and try again."},
        {"Kunde inte ansluta till uppdateringsservern, avslutar.", "Could not connect to the update server, quitting."},
        {"Kontrollerar filversioner...", "Checking file versions..."},
        {"Ny fil: ", "New file: "},
        {"Uppdaterad fil: ", "Updated file: "},
        {"Det finns nya uppdateringar.\rVill du installera dessa nu?", "There are new updates.\r\nDo you want to install them now?"},
        {"Uppdateringar", "Updates"},
        {"Laddar ner uppdaterad fil: ", "Downloading updated file: "},
        {" - Försök: ", " - Try: "},
        {"Ett fel uppstod vid skrivning av filen \"", "An error occured while writing the file \""},
        {"\"\rKontrollera att filen inte är öppen i något program, eller att programmet inte körs.\r\rVill du försöka igen?",
         "\"\rPlease check that the file is not open in another program.\r\rDo you want to try again?"},
        {"Tar bort temporärfiler...", "Removing temporary files..."},
        {"Uppdateringen avbruten med fel.", "The update was aborted with errors."},
        {"Uppdateringen avbröts!\r\nDet kan eventuellt finnas delvis nedladdade filer..",
         "The update was aborted!!\r\nThere might be partially downloaded files.."},
        {"Det uppstod ett okänt fel vid nedladdningen av uppdateringarna.\r\nKontrollera att du är ansluten till internet och försök igen.",
         "There was an unknown errors while downloading,\r\nPlease check that you are connected to the internet and try again."},
        {"Uppdateringen avbruten.", "Update aborted."},
        {"Det finns inga nya uppdateringar för tillfället.", "There are no new updates at the moment."},
        {"Uppdateraren uppdaterad, starta om.", "The updater was updated. Restarting."},
        {"Uppdateraren har uppdaterats. Tryck OK för att starta om uppdateraren.",
         "The updater was updated. Press OK to restart the updater."},
        {"Uppdateringar nedladdade. Det fanns ", "Updates downloaded. There were "},
        {" st uppdaterade/nya filer", " updated/new files."},
        {"Uppdaterare funnen, startar om uppdateraren", "Updater found. Restarting updater."},
        {"Kontroll, avslutar med ok", "File check, quitting with OK"},
        {"Kontroll, avslutar.", "File check, quitting."},
        {"Uppdateraren har avbrutits. Skrivrättigheter saknas i programmappen.\rKontakta din systemadministratör för hjälp med detta felet.",
         "The update was aborted. There are no write permission in the program folder."},
        {" ...Klar!", " ... Done!"},
        {" byte...", " byte..."},
        {"Uppdaterar...", "Updating..."},
        {"Laddar ner fillista...", "Downloading file list..."},
        // Lines of our own checks.
        {"Signaturen godkänd: ", "Signature accepted: "},
        {"Ogiltig signatur, startas inte: ", "Invalid signature, not started: "},
        {"Hoppar över otillåten sökväg: ", "Skipping a disallowed path: "},
        {"Startas inte, utanför programmappen: ", "Not started, outside the program folder: "},
        {"Uppdateraren ersätts bara en gång per körning: ", "The updater is replaced once per run only: "},
        {"Ogiltig signatur, installeras inte: ", "Invalid signature, not installed: "},
        {"Uppdateraren återställd: ", "Updater restored: "},
        {"Programmet är inte längre körbart: ", "No longer executable: "},
        {"Fel CRC-32, installeras inte: ", "Wrong CRC-32, not installed: "},
        {"väntat ", "expected "},
        // Why a file, the list or the run was refused.
        {"Ogiltig CRC-32 i listan, laddas inte ner: ", "Invalid CRC-32 in the list, not downloaded: "},
        {"Kan inte skapa mappen: ", "Cannot create the folder: "},
        {"Programmet körs, uppdateras inte: ", "The program is running, not updated: "},
        {"Filfel: ", "File error: "},
        {"Ingen fullständig fillista, försök: ", "No complete file list, attempt: "},
        {"Ingen fullständig fillista efter tre försök.", "No complete file list after three attempts."},
        {"Fillistan är en HTML-sida.", "The file list is an HTML page."},
        {"Fillistan kunde inte läsas.", "The file list could not be read."},
        {"Kravet uppfylls inte: ", "Requirement not met: "},
        {"Självkontrollens svar är ingen CRC-32.", "The self-check answer is no CRC-32."},
        {"Overifierad kopia borttagen: ", "Unverified copy removed: "},
    });
    return table;
}

// Kept apart from the messages so the window's captions are looked up only where the window asks
// for them. "Avbryt" has no "&", so the button's accelerator is lost in both languages once
// FormCreate sets it.
const Table& FormTable()
{
    static const Table table = MakeTable({
        {"Uppdaterar ... ", "Updating ... "},
        {"Programuppdatering", "Software update"},
        {"Avbryt", "Cancel"},
        {"Detta kommer avbryta uppdateringen och kan innebära att en del program bara är delvis uppdaterade.\r\rÄr du säker på att du vill avbryta?",
         "This will abort the update and there might be partially downloaded files remaining.\r\rAre you sure you want to abort the update?"},
        {"Totalt förlopp:", "Total progress:"},
        {"Aktuell fil:", "Current file:"},
    });
    return table;
}

// Swedish returns the text without searching, which also spares building the tables. Example:
// "Avbryt" with locale 1033 gives "Cancel", with 1053 stays "Avbryt"; "Avbryt!" has no entry and
// stays as written in either.
std::string Lookup(const Table& table, const std::string& text)
{
    if (g_locale == kLocaleSwedish || text.empty())
        return text;
    const auto found = table.find(text);
    return found == table.end() ? text : found->second;
}

} // namespace

std::string Ansi(const char* utf8)
{
    // Goes through wide text because the literals are UTF-8 and the tables and callers hold
    // Windows-1252.
    return platform::wideToCp1252(platform::utf8ToWide(utf8));
}

int LocaleFromEnvironment()
{
    // Any locale the platform does not call Swedish gives English, so an unset or unknown locale
    // gets English texts.
    return platform::isSwedishLocale(platform::systemLocaleName()) ? kLocaleSwedish : kLocaleEnglish;
}

int ThreadLocale()
{
    return g_locale;
}

void SetThreadLocale(int locale)
{
    // Takes effect for later lookups only; a progress window already built keeps the captions
    // FormCreate gave it.
    g_locale = locale;
}

std::string LocalizeText(const std::string& text)
{
    return Lookup(MessageTable(), text);
}

std::string TranslateFormText(const std::string& text)
{
    return Lookup(FormTable(), text);
}

} // namespace update
