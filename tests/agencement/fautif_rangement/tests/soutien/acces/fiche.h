// The accessor of the records.
#pragma once
