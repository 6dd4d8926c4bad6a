#include "platform/dataset/datapacket.h"
