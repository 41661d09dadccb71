/*
 * Defines the one job-control pointer the whole program shares.
 */
#include "app/shell/frame/WorkControl.h"

// Never owns its target: the protected destructor bars deleting through it.
IWorkControl* g_WorkControl = nullptr;
