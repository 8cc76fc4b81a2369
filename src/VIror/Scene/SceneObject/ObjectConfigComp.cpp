#include "VIror/Scene/SceneObject/ObjectConfigComp.h"
