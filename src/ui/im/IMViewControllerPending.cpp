// Placeholders of the sections being built; each section's file replaces its group.
#include "ui/im/IMViewController.h"
