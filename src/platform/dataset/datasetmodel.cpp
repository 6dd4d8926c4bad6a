#include "platform/dataset/datasetmodel.h"
