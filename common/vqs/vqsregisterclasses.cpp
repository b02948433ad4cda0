#include "vqs/vqsarray.h"
#include "vqs/vqscsvstream.h"
#include "vqs/vqsdate.h"
#include "vqs/vqsfilestream.h"
#include "vqs/vqsglobal.h"
#include "vqs/vqsmath.h"
#include "vqs/vqsprimitive.h"
#include "vqs/vqsprocess.h"
#include "vqs/vqsregexp.h"
#include "vqs/vqsregexpengine.h"
#include "vqs/vqsrti.h"
#include "vqs/vqsstring.h"
#include "vqs/vqsuidutil.h"

namespace Omrel::VQS {

// Registration order: Object, String, RegExp, Array, Locator, Global, Boolean, Number, Process,
// Math, Date, UIDUtil, FileStream, CSVStream; each class takes its place here as it is built.
void vqsRegisterAllClasses()
{
    // The foundation library has taken the zone offset by now; scripts have not started.
    VqsDateImp::init();
    VqsCompiledRegExp::startEngine();
    vqsObjectClass.registerClass();
    vqsStringClass.registerClass();
    vqsRegExpClass.registerClass();
    vqsArrayClass.registerClass();
    vqsGlobalClass.registerClass();
    vqsBoolClass.registerClass();
    vqsFloatClass.registerClass();
    vqsProcessClass.registerClass();
    vqsMathClass.registerClass();
    vqsDateClass.registerClass();
    vqsUIDUtilClass.registerClass();
    vqsFileStreamClass.registerClass();
    vqsCSVStreamClass.registerClass();
}

} // namespace Omrel::VQS
