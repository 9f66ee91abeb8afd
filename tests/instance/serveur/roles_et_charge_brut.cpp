// CTest label: roles_et_charge
// The by-hand HTTP of the instance's robustness tests, built into this label's program too.
#include "instance_robuste_brut.cpp"
