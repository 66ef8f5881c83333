SELECT A.*, G.AccountType FROM GLActual A
INNER JOIN GLAccnt G ON A.GLAccountID = G.GLAccountID
WHERE GLYear=:GLYear
