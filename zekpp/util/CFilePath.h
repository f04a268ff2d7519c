#pragma once
// Narrow path value (UTF-8 text); see FilePathBase.h for the operations.

#include "zekpp/util/FilePathBase.h"

namespace zekpp {

using CFilePath = BasicFilePath<char>;

} // namespace zekpp
