/* A drawing-file library that lacks AllDrawGetEllipseObj: the loader must
   name the missing export. */
__attribute__((visibility("default"))) int AllDrawOpenFile(const char* path) { (void)path; return 1; }
/* Answers -1, which the tests' walk reads as no further object, so any loop over objects ends at
   its first step. */
__attribute__((visibility("default"))) int AllDrawGetNextObj(void) { return -1; }
/* Kind 0 is what the shipped library reports for an empty drawing, so a caller finds nothing to
   fetch. */
__attribute__((visibility("default"))) int AllDrawGetObjType(void) { return 0; }
/* Each getter answers 0, as the shipped exports do when the current object is not of their kind. */
__attribute__((visibility("default"))) int AllDrawGetLineObj(void) { return 0; }
__attribute__((visibility("default"))) int AllDrawGetPointObj(void) { return 0; }
__attribute__((visibility("default"))) int AllDrawGetArcObj(void) { return 0; }
__attribute__((visibility("default"))) int AllDrawGetCircleObj(void) { return 0; }
__attribute__((visibility("default"))) int AllDrawGetEllipseLineSegment(void) { return 0; }
/* Answers 0, where the shipped library answers 1 for a setting it takes. */
__attribute__((visibility("default"))) int AllDrawSetSplineSettings(void) { return 0; }
