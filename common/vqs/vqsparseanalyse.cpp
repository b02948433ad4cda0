// The hooks through which an analysis pass builds completion lists and call tips. The pass
// itself (step positions, no side effects) runs without them; they settle nothing yet.

#include "vqs/vqsparserimp.h"

namespace Omrel::VQS {

void VqsParserImp::checkAnalysePos() {}
void VqsParserImp::analyseMemberCompletion(const VqsValueRef&) {}
void VqsParserImp::analyseNewCompletion() {}
void VqsParserImp::analyseCallTip(VqsValue&, const std::wstring&, const VqsLexerPosUnmanaged&, int) {}
void VqsParserImp::analyseCallEnd() {}

} // namespace Omrel::VQS
