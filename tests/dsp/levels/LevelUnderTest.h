#pragma once

// The cap the levels binary filled the table with (-1: none given).
int levelCap();
