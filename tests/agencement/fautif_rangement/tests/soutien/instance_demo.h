// Starts a demo instance.
#pragma once
