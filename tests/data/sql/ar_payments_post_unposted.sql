SELECT P.*, C.CurrencyID FROM ARPmt P INNER JOIN Customer C ON P.CustomerID = C.CustomerID
WHERE P.Posted = false
