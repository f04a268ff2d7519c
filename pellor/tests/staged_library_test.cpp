// The staged libpellor.so as a host loads it: its exports by name, and its message boxes going
// to the host's callback, or to standard error without one.

#include "PellorTestSupport.h"

#include <dlfcn.h>

#include <string>
#include <vector>

namespace {

struct Box {
    std::wstring text;
    std::wstring caption;
    unsigned flags;
};
std::vector<Box> g_boxes;

int RecordBox(const wchar_t* text, const wchar_t* caption, unsigned int flags)
{
    g_boxes.push_back({text, caption, flags});
    return 7;
}

class PellorStagedLibraryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        handle_ = ::dlopen((std::string(TARNVIK_STAGE_DIR) + "/libpellor.so").c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle_, nullptr) << ::dlerror();
        g_boxes.clear();
    }
    void TearDown() override
    {
        if (auto set = Find<void (*)(int (*)(const wchar_t*, const wchar_t*, unsigned))>("SetPellorMessageBoxCallback"))
            set(nullptr);
    }
    template <class F>
    F Find(const char* name)
    {
        return handle_ ? reinterpret_cast<F>(::dlsym(handle_, name)) : nullptr;
    }
    void* handle_ = nullptr;
};

TEST_F(PellorStagedLibraryTest, ExportsByName)
{
    for (const char* name : {"CreatPellorMillW", "CreatPellorMill", "CreatPellor", "ShowMsgBoxError",
                             "SetPellorMessageBoxCallback",
                             // members of the writer class
                             "_ZN10CPellorDll6RndDblEd", "_ZN10CPellorDll12CloseDefFileEv"})
        EXPECT_NE(::dlsym(handle_, name), nullptr) << name;
    // The platform layer linked into the library stays inside it.
    EXPECT_EQ(::dlsym(handle_, "_ZN8platform14setMessageHookEPNS_11MessageHookE"), nullptr);
}

TEST_F(PellorStagedLibraryTest, ErrorBoxGoesToTheHostCallback)
{
    auto set = Find<void (*)(int (*)(const wchar_t*, const wchar_t*, unsigned))>("SetPellorMessageBoxCallback");
    auto mill = Find<int (*)(const wchar_t*, const wchar_t*, double, double, double, double, double)>("CreatPellorMillW");
    auto show = Find<int (*)()>("ShowMsgBoxError");
    ASSERT_TRUE(set && mill && show);

    set(&RecordBox);
    EXPECT_EQ(mill(L"/nonexistent/x.pellor", L"/nonexistent/x.bea", 1, 2, 3, 4, 5), -1);
    EXPECT_EQ(show(), 7);
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0].text, L"Error creating pellor-file. GetBeaParamsW() failed.");
    EXPECT_EQ(g_boxes[0].flags, 0u); // OK button, no icon

    // Without a host the box goes to standard error and answers OK, so nothing waits.
    set(nullptr);
    ::testing::internal::CaptureStderr();
    const int answer = show();
    const std::string written = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(answer, 1);
    EXPECT_NE(written.find("Error creating pellor-file. GetBeaParamsW() failed."), std::string::npos);
    EXPECT_EQ(g_boxes.size(), 1u);
}

} // namespace
