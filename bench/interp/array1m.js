var items = [];
for (var i = 0; i < 1000000; i++) {
    items[i] = i;
}
