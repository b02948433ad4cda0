#include "vqs/vqsarray.h"
#include "vqs/vqscsvstream.h"
#include "vqs/vqsfilestream.h"
#include "vqs/vqsprimitive.h"
#include "vqs/vqsprocess.h"
#include "vqs/vqsrti.h"
#include "vqs/vqsstring.h"

namespace Omrel::VQS {

// Registration order: Object, String, RegExp, Array, Locator, Global, Boolean, Number, Process,
// Math, Date, UIDUtil, FileStream, CSVStream; each class takes its place here as it is built.
void vqsRegisterAllClasses()
{
    vqsObjectClass.registerClass();
    vqsStringClass.registerClass();
    vqsArrayClass.registerClass();
    vqsBoolClass.registerClass();
    vqsFloatClass.registerClass();
    vqsProcessClass.registerClass();
    vqsFileStreamClass.registerClass();
    vqsCSVStreamClass.registerClass();
}

} // namespace Omrel::VQS
