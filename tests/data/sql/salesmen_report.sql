SELECT S.*, UPPER(LastName + FirstName) UpperFullName FROM Salesman S
ORDER BY UpperFullName
