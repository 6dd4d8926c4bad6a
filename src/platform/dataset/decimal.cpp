#include "platform/dataset/decimal.h"
