// The DOS world the programs were written for, given to them over POSIX: all
// of its services in one include, for the files that do not yet include the
// headers of the services they use.
//
// Nothing outside platform/ touches POSIX directly.
#pragma once

#include "platform/console.h"
#include "platform/files.h"
#include "platform/keyboard.h"
#include "platform/runtime.h"
#include "platform/video.h"
