// Runs the workstation as a program.
#pragma once
