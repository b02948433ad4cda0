var text = "";
for (var i = 0; i < 1000000; i++) {
    text = text + "x";
}
