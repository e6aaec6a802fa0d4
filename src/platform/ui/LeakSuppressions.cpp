// What the leak checker of a sanitizer build leaves out of its report: blocks that a library
// lost track of itself, where no code of ours could free them. Each entry names the frames
// the checker sees and says why. (The function is asked for by the sanitizer's run time; a
// build without the leak checker never calls it.)
//
// fontconfig before 2.15.0 (Debian 12 ships 2.14.1): when an <include ignore_missing="yes">
// of the user's own configuration names a file that is not there, as in a fresh home without
// ~/.config/fontconfig, its parser (_FcConfigParse) returns without freeing the reason it
// wrote down, "No such file: " and the path. That text lives in a string buffer of 128
// bytes inside the parser's frame until it outgrows it: once the configuration home's path
// is long (a home of 85 characters or more gives its fonts.conf a reason of 129, and from
// 89 its conf.d too), the text moves to a block of 192 bytes on the heap, which nothing
// refers to once the parser has returned, whatever the program does later. fontconfig
// 2.15.0 frees it ("Fix leak of `reason` in _FcConfigParse when not complaining").
//
// The block's whole stack is fontconfig's string buffer (FcStrBufChar) under _FcConfigParse,
// expat's XML_ParseBuffer and FcInitLoadConfigAndFonts, called by the toolkit's font
// database. The checker's usual unwinding stops at fontconfig's first frame, which keeps no
// frame pointer, so the library's name is all that every report of it carries. Nothing of
// ours calls fontconfig; what the toolkit allocates itself is still reported.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
