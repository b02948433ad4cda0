#pragma once
// The Project pane's icons: an item's icon code (kind plus state bits) and the image-list entry it shows.

// Code bits added to the node's kind (root 1, group 2, script 3).
enum VqProjectIconBits { pibExpanded = 4, pibDisabled = 8, pibPartlyDisabled = 16 };

// The image-list entry of an icon code; 0, the blank image, for a code no node can have.
int getIconId(int code);
