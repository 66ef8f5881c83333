SELECT * FROM Currency
ORDER BY CurrencyName
