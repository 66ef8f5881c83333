SELECT I.*, C.CurrencyID FROM CARInv I INNER JOIN Customer C ON I.CustomerID = C.CustomerID
WHERE (I.Posted = false)
