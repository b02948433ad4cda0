#pragma once
// A saved project of nested groups and scripts whose files exist, in this process's scratch folder,
// made once: the tree that the desktop file and the run filter name their nodes in.
//
//   //Smoke//login.vqs   //Smoke//Deep//a$b.vqs   //Smoke//Deep//space name.vqs
//   //Smoke//Empty       //Regression//sub/nested.vqs   //top.vqs

#include "vqproject.h"

#include <vector>

namespace fuzz {

VqProject& sampleProject();

// Its scripts in tree order.
std::vector<VqProjectNode> sampleScripts();

} // namespace fuzz
