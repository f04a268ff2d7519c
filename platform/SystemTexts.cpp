/*
 * Gives the program's system texts in English or Swedish. A fixed table maps a pair of context and
 * English wording to its Swedish, and a process-wide flag picks the language.
 * setSystemTextLanguage sets the flag from a locale name. systemText and formatSystemText read the
 * flag on every call, so a text fetched before that call stays English. The framework's own texts
 * are looked up under the context "Framework", and Qt's texts under their Qt context through
 * swedishQtText, which ignores the flag.
 */
#include "platform/SystemTexts.h"

#include "platform/TextCodec.h"

#include <cstdlib>
#include <map>
#include <utility>

namespace platform {

namespace {

// One row of the table: the pair (context, english) is the lookup key, and swedish is the text
// returned for it.
struct SystemText {
    const char* context; // Qt's context; "Framework" for the framework's own texts
    // The exact English wording callers pass. A text that differs in one character, punctuation or
    // "%1" included, finds no entry.
    const char* english;
    // UTF-8, decoded to wide text by utf8ToWide on the way out. It keeps the same %1, %2 markers
    // as the English so that formatSystemText fills both alike.
    const char* swedish;
};

// What Qt's Swedish catalogue lacks of the windows the program shows, and the
// framework's texts. Where the catalogue's wording reads oddly, the table's wins.
constexpr SystemText kTexts[] = {
    {"Framework", "Save changes to %1?", "Vill du spara ändringarna i %1?"},
    {"Framework", "Failed to save document.", "Det gick inte att spara dokumentet."},
    {"Framework", "Failed to open document.", "Det gick inte att öppna dokumentet."},
    {"Framework", "Failed to open document \"%1\".", "Det gick inte att öppna dokumentet \"%1\"."},
    {"Framework", "Unexpected file format.", "Oväntat filformat."},
    {"Framework", "Out of memory.", "Minnet räcker inte."},
    {"Framework", "%1 cannot be opened: %2", "%1 kan inte öppnas: %2"},
    {"Framework", "%1 cannot be read.", "%1 kan inte läsas."},
    {"Framework", "%1 cannot be read: %2", "%1 kan inte läsas: %2"},
    {"Framework", "%1 is not a regular file.", "%1 är ingen vanlig fil."},
    {"Framework", "%1 is larger than %2 bytes.", "%1 är större än %2 byte."},
    {"Framework", "%1 cannot be written: it would be larger than %2 bytes.",
     "%1 kan inte skrivas: den skulle bli större än %2 byte."},
    {"Framework", "%1 cannot be created: %2", "%1 kan inte skapas: %2"},
    {"Framework", "%1 cannot be written: %2", "%1 kan inte skrivas: %2"},
    {"Framework", "%1 holds no texts: the program shows the names of its texts in their place.",
     "%1 innehåller inga texter: programmet visar namnen på sina texter i deras ställe."},
    {"Framework", "%1 is not text in any form that can be read.", "%1 är inte text i någon form som kan läsas."},
    {"Framework", "%1 is a link to %2, which cannot be used: %3", "%1 är en länk till %2, som inte kan användas: %3"},
    {"Framework", "%1 is not followed: the link %2 belongs to another user.",
     "%1 följs inte: länken %2 tillhör en annan användare."},
    {"Framework", "%1 is being changed by another program, which holds its lock %2. Nothing was changed; try again.",
     "%1 ändras av ett annat program, som håller dess lås %2. Inget ändrades; försök igen."},
    {"Framework", "%1 cannot be changed: its lock file %2 is not a regular file.",
     "%1 kan inte ändras: dess låsfil %2 är ingen vanlig fil."},
    {"Framework",
     "%1 cannot be changed: its lock file %2 can be locked on this file system only by a user who may write it.",
     "%1 kan inte ändras: dess låsfil %2 kan på detta filsystem bara låsas av en användare som får skriva i den."},
    {"Framework", "%1 cannot be changed: its lock file %2 cannot be used: %3",
     "%1 kan inte ändras: dess låsfil %2 kan inte användas: %3"},
    {"Framework", "The name of %1 is %2 bytes long: longer than the %3 bytes a file name can have.",
     "Namnet på %1 är %2 byte långt: längre än de %3 byte som ett filnamn kan ha."},
    {"Framework", "%1 belongs to another user, and the folder %2 lets only the owner of a file replace it.",
     "%1 tillhör en annan användare, och mappen %2 låter bara en fils ägare ersätta den."},

    // The standard buttons of message boxes and dialogs.
    {"QPlatformTheme", "OK", "OK"},
    {"QPlatformTheme", "Save", "Spara"},
    {"QPlatformTheme", "Save All", "Spara alla"},
    {"QPlatformTheme", "Open", "Öppna"},
    {"QPlatformTheme", "&Yes", "&Ja"},
    {"QPlatformTheme", "Yes to &All", "Ja till &alla"},
    {"QPlatformTheme", "&No", "&Nej"},
    {"QPlatformTheme", "N&o to All", "N&ej till alla"},
    {"QPlatformTheme", "Abort", "Avbryt"},
    {"QPlatformTheme", "Retry", "Försök igen"},
    {"QPlatformTheme", "Ignore", "Ignorera"},
    {"QPlatformTheme", "Close", "Stäng"},
    {"QPlatformTheme", "Cancel", "Avbryt"},
    {"QPlatformTheme", "Discard", "Förkasta"},
    {"QPlatformTheme", "Help", "Hjälp"},
    {"QPlatformTheme", "Apply", "Verkställ"},
    {"QPlatformTheme", "Reset", "Återställ"},
    {"QPlatformTheme", "Restore Defaults", "Återställ standardvärden"},

    {"QDockWidget", "Float", "Flytande"},

    // The file dialogs.
    {"QFileDialog", "Look in:", "Leta i:"},
    {"QFileDialog", "&New Folder", "&Ny mapp"},
    {"QFileDialog", "Create a New Folder", "Skapa en ny mapp"},
    {"QFileDialog", "Change to detail view mode", "Visa som detaljerad lista"},
    {"QFileDialog", "Change to list view mode", "Visa som lista"},
    {"QFileDialog", "Files", "Filer"},
    {"QFileDialog", "Go back", "Gå tillbaka"},
    {"QFileDialog", "Go forward", "Gå framåt"},
    {"QFileDialog", "Go to the parent directory", "Gå till överordnad mapp"},
    {"QFileDialog", "Parent Directory", "Överordnad mapp"},
    {"QFileDialog", "List of places and bookmarks", "Platser och bokmärken"},
    {"QFileDialog", "Show ", "Visa "},
    {"QFileDialog", "Sidebar", "Sidopanel"},
    {"QFileDialog", "&Choose", "&Välj"},
    {"QFileDialog", "All files (*)", "Alla filer (*)"},
    {"QFileDialog", "Are you sure you want to delete '%1'?", "Vill du verkligen ta bort '%1'?"},
    {"QFileDialog", "Recent Places", "Senaste platser"},
    {"QFileDialog", "Remove", "Ta bort"},
    {"QFileSystemModel", "Computer", "Dator"},
    {"QFileSystemModel", "Invalid filename", "Ogiltigt filnamn"},
    {"QAbstractFileIconProvider", "Drive", "Enhet"},
    {"QAbstractFileIconProvider", "File", "Fil"},
    {"QAbstractFileIconProvider", "Folder", "Mapp"},
    {"QAbstractFileIconProvider", "Shortcut", "Genväg"},
    {"QAbstractFileIconProvider", "Unknown", "Okänd"},

    // The print dialog.
    {"QPrintDialog", "&Options >>", "&Alternativ >>"},
    {"QPrintDialog", "&Options <<", "&Alternativ <<"},
    {"QPrintDialog", "&Print", "Skriv &ut"},
    {"QPrintDialog", "All Pages", "Alla sidor"},
    {"QPrintDialog", "Even Pages", "Jämna sidor"},
    {"QPrintDialog", "Odd Pages", "Udda sidor"},
    {"QPrintDialog", "Local file", "Lokal fil"},
    {"QPrintDialog", "Print to File (PDF)", "Skriv ut till fil (PDF)"},
    {"QPrintDialog", "Write PDF file", "Skriv en PDF-fil"},
    {"QPrintDialog", "File exists", "Filen finns redan"},
    {"QPrintDialog", "<qt>Do you want to overwrite it?</qt>", "<qt>Vill du skriva över den?</qt>"},
    {"QPrintDialog", "%1 is a directory.\nPlease choose a different file name.",
     "%1 är en mapp.\nVälj ett annat filnamn."},
    {"QPrintDialog", "The 'From' value cannot be greater than the 'To' value.",
     "Värdet i Från kan inte vara större än värdet i Till."},
    {"QPrintDialog", "Left to Right, Top to Bottom", "Vänster till höger, uppifrån och ned"},
    {"QPrintDialog", "Left to Right, Bottom to Top", "Vänster till höger, nedifrån och upp"},
    {"QPrintDialog", "Right to Left, Bottom to Top", "Höger till vänster, nedifrån och upp"},
    {"QPrintDialog", "Right to Left, Top to Bottom", "Höger till vänster, uppifrån och ned"},
    {"QPrintDialog", "Bottom to Top, Left to Right", "Nedifrån och upp, vänster till höger"},
    {"QPrintDialog", "Bottom to Top, Right to Left", "Nedifrån och upp, höger till vänster"},
    {"QPrintDialog", "Top to Bottom, Left to Right", "Uppifrån och ned, vänster till höger"},
    {"QPrintDialog", "Top to Bottom, Right to Left", "Uppifrån och ned, höger till vänster"},
    {"QPrintWidget", "&Name:", "&Namn:"},
    {"QPrintWidget", "Location:", "Plats:"},
    {"QPrintWidget", "Type:", "Typ:"},
    {"QPrintWidget", "Output &file:", "Utdata&fil:"},
    {"QPrintWidget", "P&roperties", "&Egenskaper"},
    {"QPrintWidget", "Preview", "Förhandsgranska"},
    {"QPrintSettingsOutput", "Options", "Alternativ"},
    {"QPrintSettingsOutput", "Output Settings", "Utskriftsinställningar"},
    {"QPrintSettingsOutput", "Copies:", "Kopior:"},
    {"QPrintSettingsOutput", "Reverse", "Omvänd ordning"},
    {"QPrintSettingsOutput", "Pages", "Sidor"},
    {"QPrintSettingsOutput", "Current Page", "Aktuell sida"},
    {"QPrintSettingsOutput", "Page Set:", "Sidurval:"},
    {"QPrintSettingsOutput", "Color Mode", "Färgläge"},
    {"QPrintSettingsOutput", "Color", "Färg"},
    {"QPrintSettingsOutput", "Grayscale", "Gråskala"},
    {"QPrintSettingsOutput", "Double Sided Printing", "Dubbelsidig utskrift"},
    {"QPrintSettingsOutput", "Off", "Av"},
    {"QPrintSettingsOutput", "Long side binding", "Bindning längs långsidan"},
    {"QPrintSettingsOutput", "Short side binding", "Bindning längs kortsidan"},
    {"QPrintSettingsOutput",
     "Specify pages or ranges separated by commas. Ranges are specified by two numbers separated by a hyphen. "
     "E.g: 3,5-7,9 prints pages 3, 5, 6, 7 and 9.",
     "Ange sidor eller intervall åtskilda med kommatecken. Ett intervall är två tal med ett bindestreck emellan, "
     "t.ex. skriver 3,5-7,9 ut sidorna 3, 5, 6, 7 och 9."},
    {"QPrintPropertiesDialog", "Printer Properties", "Skrivaregenskaper"},
    {"QPrintPropertiesDialog", "Job Options", "Jobbalternativ"},
    {"QPrintPropertiesDialog", "Page", "Sida"},
    {"QPrintPropertiesDialog", "Advanced", "Avancerat"},
    {"QPrintPropertiesWidget", "Page", "Sida"},
    {"QPrintPropertiesWidget", "Advanced", "Avancerat"},
    {"QPrintPropertiesWidget", "There are conflicts in some options. Please fix them.",
     "Några av alternativen går inte ihop. Rätta dem."},
    {"QPageSetupWidget", "Paper", "Papper"},
    {"QPageSetupWidget", "Custom", "Anpassad"},
    {"QPageSetupWidget", "Width:", "Bredd:"},
    {"QPageSetupWidget", "Height:", "Höjd:"},
    {"QPageSetupWidget", "Orientation", "Orientering"},
    {"QPageSetupWidget", "Reverse landscape", "Omvänt liggande"},
    {"QPageSetupWidget", "Reverse portrait", "Omvänt stående"},
    {"QPageSetupWidget", "Margins", "Marginaler"},
    {"QPageSetupWidget", "top margin", "övre marginal"},
    {"QPageSetupWidget", "left margin", "vänster marginal"},
    {"QPageSetupWidget", "right margin", "höger marginal"},
    {"QPageSetupWidget", "bottom margin", "nedre marginal"},
    {"QPageSetupWidget", "Page Layout", "Sidlayout"},
    {"QPageSetupWidget", "Page order:", "Sidordning:"},
    {"QPageSetupWidget", "Pages per sheet:", "Sidor per ark:"},
    {"QPageSetupWidget", "Millimeters (mm)", "Millimeter (mm)"},
    {"QPageSetupWidget", "Inches (in)", "Tum (in)"},
    {"QPageSetupWidget", "Points (pt)", "Punkter (pt)"},
    {"QPrintPreviewDialog", "Print Preview", "Förhandsgranska utskrift"},
    {"QPrintPreviewDialog", "Next page", "Nästa sida"},
    {"QPrintPreviewDialog", "Previous page", "Föregående sida"},
    {"QPrintPreviewDialog", "First page", "Första sidan"},
    {"QPrintPreviewDialog", "Last page", "Sista sidan"},
    {"QPrintPreviewDialog", "Fit width", "Anpassa till bredden"},
    {"QPrintPreviewDialog", "Fit page", "Anpassa till sidan"},
    {"QPrintPreviewDialog", "Zoom in", "Zooma in"},
    {"QPrintPreviewDialog", "Zoom out", "Zooma ut"},
    {"QPrintPreviewDialog", "Show single page", "Visa en sida"},
    {"QPrintPreviewDialog", "Show facing pages", "Visa uppslag"},
    {"QPrintPreviewDialog", "Show overview of all pages", "Visa alla sidor"},
    {"QPrintPreviewDialog", "Print", "Skriv ut"},
    {"QPrintPreviewDialog", "Page setup", "Utskriftsformat"},
};

using Key = std::pair<std::string_view, std::string_view>;

// The map from (context, English) to Swedish, built from kTexts on the first call and shared by
// every later one. Pairs order by context first, so the same English under two contexts, such as
// "Page", gives two separate entries.
const std::map<Key, const char*>& swedishTable()
{
    // A function-local static is initialised exactly once, even when first calls race, so later
    // calls skip the lambda and only search.
    static const std::map<Key, const char*> table = [] {
        // The keys are string_views into kTexts's literals, which have static storage, so they
        // never dangle. emplace keeps the first row if a pair ever appears twice.
        std::map<Key, const char*> t;
        for (const SystemText& text : kTexts)
            t.emplace(Key{text.context, text.english}, text.swedish);
        return t;
    }();
    return table;
}

// The language flag: false, meaning English, until setSystemTextLanguage runs. systemText reads it
// on each call; swedishQtText never does.
bool g_swedish = false;

} // namespace

// Takes the first of LC_ALL, LC_MESSAGES and LANG that is set and not empty. With LC_ALL="" and
// LANG=sv_SE.UTF-8 it gives "sv_SE.UTF-8". With none set it gives "C", which isSwedishLocale
// rejects.
std::string systemLocaleName()
{
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        // An empty value counts as unset, so the search goes on to the next variable.
        if (value && *value)
            return value;
    }
    return "C";
}

bool isSwedishLocale(std::string_view locale)
{
    // substr(0, 2) never throws, even on an empty or one-character name. locale[2] is read only
    // when the size is past 2, because the size test comes first. "sv", "sv_SE" and "sv.UTF-8"
    // pass; "sve" fails on its third character and "se_SE" on its first two.
    return locale.substr(0, 2) == "sv" && (locale.size() == 2 || locale[2] == '_' || locale[2] == '.');
}

// A later call replaces the flag, so a name that is not Swedish, "C" included, turns the texts
// back to English.
void setSystemTextLanguage(std::string_view locale) { g_swedish = isSwedishLocale(locale); }

bool systemTextsAreSwedish() { return g_swedish; }

// The wording is looked up only when the flag is set. With no Swedish entry, or in English, the
// English wording itself is decoded from UTF-8, so an unknown text still shows, untranslated.
std::wstring systemText(std::string_view english)
{
    if (g_swedish) {
        if (const char* swedish = swedishQtText("Framework", english))
            return utf8ToWide(swedish);
    }
    return utf8ToWide(english);
}

// Translates first and substitutes after, so the placeholders of the Swedish pattern are filled
// wherever they stand in its word order. Only one digit after % counts, and text from the
// arguments is appended as it is, never scanned again.
std::wstring formatSystemText(std::string_view english, std::initializer_list<std::wstring_view> arguments)
{
    const std::wstring pattern = systemText(english);
    std::wstring text;
    for (size_t i = 0; i < pattern.size(); ++i) {
        // n is the argument index the next character names: '1' gives 0, '2' gives 1. A character
        // below '1', such as '0' or a space, gives a negative difference that wraps to a huge
        // size_t and fails the test below. At the last character n is arguments.size(), so a
        // trailing % is kept.
        const size_t n = i + 1 < pattern.size() ? static_cast<size_t>(pattern[i + 1] - L'1') : arguments.size();
        // Tracing "Save changes to %1?" with one argument: at the %, n is 0, which is below 1, so
        // the argument goes in and ++i skips the '1'. "%2" with one argument gives n = 1, which is
        // not below 1, so "%2" stays as written.
        if (pattern[i] == L'%' && n < arguments.size()) {
            text += arguments.begin()[n];
            ++i;
        } else {
            text += pattern[i];
        }
    }
    return text;
}

// Looks up the exact pair whatever the language flag says. The pointer returned points into kTexts
// and stays valid for the program's life; it is null when the pair is not in the table.
const char* swedishQtText(std::string_view context, std::string_view source)
{
    const auto found = swedishTable().find(Key{context, source});
    return found == swedishTable().end() ? nullptr : found->second;
}

} // namespace platform
