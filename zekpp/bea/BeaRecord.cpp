/*
 * Copying duplicates the tool and text blocks into blocks of the copy's own, so a copy never
 * shares a block with its source.
 */
#include "zekpp/bea/BeaRecord.h"

namespace zekpp {

namespace {

template <typename Set>
std::unique_ptr<Set> CopyOf(const std::unique_ptr<Set>& set)
{
    // A missing block stays missing, so the copy also reads that set as all zero.
    return set ? std::make_unique<Set>(*set) : nullptr;
}

}  // namespace

constinit const BeaTool BeaRecord::kNoTool{};
constinit const BeaText BeaRecord::kNoText{};

BeaRecord::BeaRecord(const BeaRecord& other)
    : kind(other.kind), move(other.move), tool_(CopyOf(other.tool_)), text_(CopyOf(other.text_))
{
}

BeaRecord& BeaRecord::operator=(const BeaRecord& other)
{
    if (this != &other)
        *this = BeaRecord(other);
    return *this;
}

BeaRecord::~BeaRecord() = default;

BeaTool& BeaRecord::EditTool()
{
    if (!tool_)
        tool_ = std::make_unique<BeaTool>();
    return *tool_;
}

BeaText& BeaRecord::EditText()
{
    if (!text_)
        text_ = std::make_unique<BeaText>();
    return *text_;
}

}  // namespace zekpp
