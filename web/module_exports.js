
export { convert, convertAll, stardatePrecision };
