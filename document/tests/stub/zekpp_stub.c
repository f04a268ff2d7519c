/* A recording stand-in for libzekpp.so, used only by the document tests.
 *
 * Every export appends one line to a log: its name and its arguments, in the
 * order received, separated by "|". Doubles are printed with %.17g, wide
 * strings as their UTF-32 code points narrowed to bytes (the tests use ASCII),
 * the message table as its first entry. Results are scripted per export with
 * StubSet(name, result, text): the text goes into the receiving buffer on
 * success and into the error buffer on failure (for Post into the second NC
 * buffer when the result is 2).
 *
 * Built three times: as the full stand-in, with ZEKPP_STUB_EMPTY as a library
 * that has none of the zekpp exports, and with ZEKPP_STUB_NO_PARAM as one
 * without WriteBeaParam. */

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>

#define STUB_EXPORT __attribute__((visibility("default")))

static char g_log[1 << 16];
static size_t g_logLength;

struct Setting {
    char name[40];
    int result;
    char text[1024];
};
static struct Setting g_settings[32];
static int g_settingCount;

__attribute__((unused, format(printf, 1, 2))) static void Append(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    if (g_logLength < sizeof g_log) {
        int n = vsnprintf(g_log + g_logLength, sizeof g_log - g_logLength, format, args);
        if (n > 0)
            g_logLength += (size_t)n;
        if (g_logLength >= sizeof g_log)
            g_logLength = sizeof g_log - 1;
    }
    va_end(args);
}

STUB_EXPORT const char* StubLog(void)
{
    return g_log;
}

STUB_EXPORT void StubReset(void)
{
    g_logLength = 0;
    g_log[0] = '\0';
    g_settingCount = 0;
}

STUB_EXPORT void StubSet(const char* name, int result, const char* text)
{
    if (g_settingCount >= (int)(sizeof g_settings / sizeof g_settings[0]))
        return;
    struct Setting* s = &g_settings[g_settingCount++];
    snprintf(s->name, sizeof s->name, "%s", name);
    s->result = result;
    snprintf(s->text, sizeof s->text, "%s", text ? text : "");
}

#ifndef ZEKPP_STUB_EMPTY

/* The scripted result of an export (the last setting for it wins). */
static const struct Setting* Find(const char* name)
{
    for (int i = g_settingCount - 1; i >= 0; --i)
        if (strcmp(g_settings[i].name, name) == 0)
            return &g_settings[i];
    return NULL;
}

static void Copy(char* buffer, int size, const char* text)
{
    if (buffer && size > 0)
        snprintf(buffer, (size_t)size, "%s", text);
}

static void Wide(const wchar_t* text)
{
    Append("|");
    for (; text && *text; ++text)
        Append("%c", (char)*text);
}

static void Table(const char* const* table)
{
    Append("|%s", table ? table[0] : "(null)");
}

/* ---- writer ---- */

STUB_EXPORT int CreateBeaFileExt(const char* path, const char* name, const char* text, double v1, double v2,
                                 double v3, double v4, double v5, double v6, int turn)
{
    Append("CreateBeaFileExt|%s|%s|%s|%.17g|%.17g|%.17g|%.17g|%.17g|%.17g|%d\n", path, name, text, v1, v2, v3,
           v4, v5, v6, turn);
    const struct Setting* s = Find("CreateBeaFileExt");
    return s ? s->result : 0;
}

STUB_EXPORT void WriteBeaFastTravel(double x, double y, double z)
{
    Append("WriteBeaFastTravel|%.17g|%.17g|%.17g\n", x, y, z);
}

STUB_EXPORT void WriteBeaLine(double x, double y, double z)
{
    Append("WriteBeaLine|%.17g|%.17g|%.17g\n", x, y, z);
}

STUB_EXPORT void WriteBeaArc_XYZ(double x, double y, double z, double cx, double cy, int cw)
{
    Append("WriteBeaArc_XYZ|%.17g|%.17g|%.17g|%.17g|%.17g|%d\n", x, y, z, cx, cy, cw);
}

#ifndef ZEKPP_STUB_NO_PARAM
STUB_EXPORT int WriteBeaParam(int id, double value)
{
    Append("WriteBeaParam|%d|%.17g\n", id, value);
    return 0;
}
#endif

STUB_EXPORT int WriteBeaText(const char* text)
{
    Append("WriteBeaText|%s\n", text);
    return 1;
}

STUB_EXPORT int WriteBeaToolText(const char* text)
{
    Append("WriteBeaToolText|%s\n", text);
    return 1;
}

STUB_EXPORT int CloseBeaFile(void)
{
    Append("CloseBeaFile\n");
    return 0;
}

/* ---- definition queries ---- */

static int Query(const char* name, int turn, const char* const* table, char* error, int size, char* result)
{
    Append("|%d", turn);
    Table(table);
    Append("|%d\n", size);
    const struct Setting* s = Find(name);
    int code = s ? s->result : 1;
    const char* text = s ? s->text : "";
    if (code == 1)
        strcpy(result, text); /* as the library does: the caller's buffer holds 260 */
    else
        Copy(error, size, text);
    return code;
}

#define NARROW_QUERY(fn)                                                                                   \
    STUB_EXPORT int fn(const char* definition, int turn, const char* const* table, char* error, int size,   \
                       char* result)                                                                       \
    {                                                                                                      \
        Append(#fn "|%s", definition);                                                                     \
        return Query(#fn, turn, table, error, size, result);                                               \
    }
#define WIDE_QUERY(fn)                                                                                     \
    STUB_EXPORT int fn(const wchar_t* definition, int turn, const char* const* table, char* error, int size, \
                       char* result)                                                                       \
    {                                                                                                      \
        Append(#fn);                                                                                       \
        Wide(definition);                                                                                  \
        return Query(#fn, turn, table, error, size, result);                                               \
    }

NARROW_QUERY(GetPpNcExt)
NARROW_QUERY(GetPpNCExtFilter)
NARROW_QUERY(GetPpNCPath)
WIDE_QUERY(GetPpNcExtW)
WIDE_QUERY(GetPpNCExtFilterW)
WIDE_QUERY(GetPpNCPathW)

/* ---- post runs ---- */

STUB_EXPORT int Post(const char* bea, const char* definition, const char* nc, const char* const* table, int filter,
                     int reserved, char* error, int size, char* second)
{
    Append("Post|%s|%s|%s", bea, definition, nc);
    Table(table);
    Append("|%d|%d|%d|%s\n", filter, reserved, size, second);
    const struct Setting* s = Find("Post");
    int code = s ? s->result : 1;
    if (code == 2)
        strcpy(second, s->text);
    else if (code == -1)
        Copy(error, size, s->text);
    return code;
}

STUB_EXPORT int PostW(const wchar_t* bea, const wchar_t* definition, const wchar_t* nc, const char* const* table,
                      int filter, int reserved, char* error, int size, wchar_t* second)
{
    Append("PostW");
    Wide(bea);
    Wide(definition);
    Wide(nc);
    Table(table);
    Append("|%d|%d|%d", filter, reserved, size);
    Wide(second);
    Append("\n");
    const struct Setting* s = Find("PostW");
    int code = s ? s->result : 1;
    if (code == 2) {
        size_t i = 0;
        for (; s->text[i]; ++i)
            second[i] = (wchar_t)(unsigned char)s->text[i];
        second[i] = L'\0';
    } else if (code == -1) {
        Copy(error, size, s->text);
    }
    return code;
}

#endif /* ZEKPP_STUB_EMPTY */
