// Built only by its test: the motion library must not see kvelplot.
#include "kvelplot/options.h"
