// The Global functions about the project being run: its options and the project-global values,
// which outlive the single script and live until the run ends.

#include "vqs/vqsglobal.h"
#include "vqs/vqsparserbase.h"
#include "vqs/vqsprojectinfo.h"

namespace Omrel::VQS {

namespace {

// The project's load type as the load-type value scripts pass to openBrowser.
int scriptLoadType(int projectLoadType)
{
    static const int values[] = {1, 2, 4, 3, -1}; // standalone, useloader, remoteloader, air, execcommand
    return projectLoadType >= 0 && projectLoadType < 5 ? values[projectLoadType] : -1;
}

} // namespace

VqsValue VqsGlobalImp::getProjectOptions(VqsParserBase* parser)
{
    const VqsValue options = VqsValue::newComplex(new VqsObjectImp);
    VqsProjectOptionsInfo project;
    if (!vqsCurrentProject(project))
        return options;
    options.setProperty(parser, L"projectFileName", VqsValue(project.projectFileName));
    options.setProperty(parser, L"launchApp", VqsValue(project.launchApp));
    options.setProperty(parser, L"closeApp", VqsValue(project.closeApp));
    options.setProperty(parser, L"appPathOrURL", VqsValue(project.appPathOrURL));
    options.setProperty(parser, L"waitForAgent", VqsValue(project.waitForAgent));
    options.setProperty(parser, L"allowMultiConnection", VqsValue(project.allowMultiConnection));
    options.setProperty(parser, L"appLoadType", VqsValue(scriptLoadType(project.appLoadType)));
    return options;
}

VqsValue VqsGlobalImp::setProjectGlobal(VqsParserBase* parser, const VqsValue& key, const VqsValue& value)
{
    if (parser->isAnalyseMode())
        return VqsValue();
    const std::wstring name = key.toString(parser);
    std::lock_guard<std::mutex> lock(globalValsMutex);
    globalVals.remove(name);
    globalVals.insert(name, value);
    return VqsValue();
}

VqsValue VqsGlobalImp::getProjectGlobal(VqsParserBase* parser, const VqsValue& key)
{
    const std::wstring name = key.toString(parser);
    std::lock_guard<std::mutex> lock(globalValsMutex);
    VqsValue value;
    globalVals.find(name, value);
    return value;
}

} // namespace Omrel::VQS
