/*
 * Builds the exception for a failed encoder check, reducing the source path to its file name.
 */
#include "capture/encoder/NVENCException.h"

NVENCException NVENCException::makeNVENCException(const String& errorText, NVENCSTATUS errorCode,
                                                  const char* function, const char* file, int line) {
    String fileName(file);
    const std::size_t slash = fileName.find_last_of("/\\");
    // Without a separator the name stays whole; "src/a.cpp" becomes "a.cpp".
    if (slash != String::npos) fileName = fileName.Substring(slash + 1);
    return NVENCException(String(function) + " : " + errorText + " at " + fileName + ":" + String(line), errorCode);
}
