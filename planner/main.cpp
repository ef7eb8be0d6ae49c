#include "platform/dos.h"

int main() { dos::exitProgram(0); }
