#include "home/puppy/YardPage.h"
