var text = "";
for (var i = 0; i < 200000; i++) {
    text = text + "x";
}
