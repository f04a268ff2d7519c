#pragma once
// Wide path value; see FilePathBase.h for the operations.

#include "zekpp/util/FilePathBase.h"

namespace zekpp {

using CFilePathW = BasicFilePath<wchar_t>;

} // namespace zekpp
