var text = "";
for (var i = 0; i < 100000; i++) {
    text = text + "x";
}
