var numbers = [];
var seed = 1;
for (var i = 0; i < 100000; i++) {
    seed = (seed * 69069 + 1) & 2147483647;
    numbers[i] = seed & 1048575;
}
numbers.sort();
