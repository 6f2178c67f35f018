// Planted: a file the stem test finds.
