SELECT B.*, C.CurrencyName FROM Bank B INNER JOIN Currency C ON B.CurrencyID = C.CurrencyID
ORDER BY BankName
