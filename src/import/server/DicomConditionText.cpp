/*
 * Renders a DCMTK condition's module, code and text as one string.
 */
#include "import/server/DicomConditionText.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/ofstd/ofcond.h>

String DicomConditionDump(const OFCondition& condition) {
    return String::Format("%04x:%04x %s", condition.module(), condition.code(), condition.text());
}
