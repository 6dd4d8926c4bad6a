#include "platform/dataset/memdataset.h"
