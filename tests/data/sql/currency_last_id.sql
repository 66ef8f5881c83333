SELECT max(CurrencyID) FROM Currency
